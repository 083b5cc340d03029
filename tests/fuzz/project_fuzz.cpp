// Any bytes as a project file: the reader and its checks, the fields set on a composition as
// reopening sets them (with the canvas placed for the format and the photo rectangle formed),
// and the property that an accepted file saves, reads and saves again to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "model/composition.h"
#include "projects/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Result<projects::ProjectFile> read = projects::ReadProjectFile({data, size});
    if (!read) return 0;

    model::Composition composition;
    projects::ApplyProjectFields(read.Value(), composition);
    model::PlaceCanvas(composition);
    model::RecountCaptions(composition);
    (void)model::PhotoDisplayRect(composition);

    const platform::Bytes saved = projects::WriteProjectFile(projects::ProjectFromComposition(composition));
    platform::Result<projects::ProjectFile> reread = projects::ReadProjectFile(saved);
    if (!reread) std::abort();  // a file the program wrote must open again
    if (projects::WriteProjectFile(reread.Value()) != saved) std::abort();
    return 0;
}
