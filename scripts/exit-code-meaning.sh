# exit_code_meaning CODE: what an exit code of the setup, given whole and in
# decimal, tells. A code with both top bits set is an NTSTATUS error, the
# code Windows gives a process that an exception ended (0xC0000005, an access
# violation; 0xC00000FD, a stack overflow): a crash, not a code the setup or
# its script set. Sourced by scripts/demo.sh.
exit_code_meaning() {
    case $1 in
        0) echo "a normal end" ;;
        11) echo "an error raised during start-up or the script run" ;;
        13) echo "no compiled script appended" ;;
        14) echo "the payload archive is missing" ;;
        15) echo "the payload archive could not be extracted" ;;
        124) echo "it did not end in time" ;;
        1602) echo "the wizard was cancelled" ;;
        *)
            if [ "$1" -ge 3221225472 ] 2>/dev/null && [ "$1" -le 4294967295 ]; then
                printf 'a crash (NTSTATUS 0x%08X)\n' "$1"
            else
                echo "set by the script"
            fi
            ;;
    esac
}
