// A program that crashes at once: the crash test runs it through wine-run,
// which must report the crash as a failure instead of waiting for a crash
// dialog nobody can close.
int main() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
