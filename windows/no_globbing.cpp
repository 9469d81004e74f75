// The C runtime would expand wildcards in the arguments before main: notepick
// expands its patterns itself (matching names in its own order), and a `/?`
// must reach the option parser as it was typed. Read by the runtime's start-up.
extern "C" {
int _dowildcard = 0;
}
