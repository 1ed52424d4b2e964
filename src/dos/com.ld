/* The layout of a .com: one image, loaded at offset 100h of its segment,
   code first (it starts with the start-up), then constants and data. The
   zeroed data and the stack follow the image in the same 64 KiB. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}
/* Room left for the stack, 16 KiB of the segment's 64: main keeps its
   4.5 KiB of buffers there. */
ASSERT(__bss_end <= 0x10000 - 0x4000, "abceval.com: the image leaves too little room for the stack")
