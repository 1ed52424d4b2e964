// The start of abceval.com. DOS loads a .com at offset 100h of one 64 KiB
// segment, with CS = DS = ES = SS and SP at the segment's top, so the
// compiler's flat 32-bit offsets are offsets in that segment.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cld
    // The code addresses its stack through ESP: DOS sets only SP.
    movzwl %sp, %esp
    // Zero what the image leaves out; DOS gives no promise about that memory.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    // main(argc, argv), the arguments split from the command tail; the
    // program passes its first three arguments in EAX, EDX and ECX.
    subl $4, %esp
    movl %esp, %eax
    calll abceval_dos_arguments
    movl %eax, %edx
    popl %eax
    calll main
    // The status main returned, in AL, as the ERRORLEVEL.
    movb $0x4c, %ah
    int $0x21
