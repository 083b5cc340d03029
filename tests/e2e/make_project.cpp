// make-project OUT.qlp PHOTO GROUP FRAME: writes a project file of a 6x4 creation with that
// photo and that frame, through the program's own project writer, for the end-to-end tests
// that render or open a project without driving the program's dialogs.
#include <cstdio>
#include <string>

#include "model/composition.h"
#include "platform/files.h"
#include "projects/project_file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make-project OUT.qlp PHOTO GROUP FRAME\n");
        return 2;
    }
    model::Composition creation;
    model::ApplyFormat(creation, model::PrintFormat::Format6x4);
    creation.photoFile = argv[2];
    creation.groupName = argv[3];
    creation.frameName = argv[4];
    creation.frameIndex = 0;
    creation.matteColor = 0x00E0E8F0;
    const platform::Result<void> written =
        platform::WriteFileReplacing(argv[1], projects::WriteProjectFile(projects::ProjectFromComposition(creation)));
    if (!written) {
        std::fprintf(stderr, "make-project: %s\n", written.ErrorMessage().c_str());
        return 1;
    }
    return 0;
}
