/* The floor of a whole run: a program that only starts and exits. */
int main(void) { return 0; }
