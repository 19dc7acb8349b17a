// A program that does nothing, for its version resource (described.rc):
// the window's tests show its description.
int main() { return 0; }
