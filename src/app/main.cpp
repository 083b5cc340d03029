// quillory: the program.
#include "app/startup.h"
#include "platform/files.h"

int main() { return app::RunProgram(platform::ExecutablePath()); }
