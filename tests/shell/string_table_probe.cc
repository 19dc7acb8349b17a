// A program that only carries a string table (string_table_probe.rc); it is
// read, never run.
int main() { return 0; }
