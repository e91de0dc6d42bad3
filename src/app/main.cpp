// Brelquin: one window in front of yt-dlp. Command-line arguments are not
// read.
#include "app/startup.h"

int main(int, char** argv) { return brelquin::run_app(argv[0]); }
