// Placeholder until the real terminal lands.
int main() { return 0; }
