/* The physical floor of a whole run: a static binary with no C library at all, whose
 * only instructions make the exit system call (x86-64 Linux). */
void _start(void) { __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall"); }
