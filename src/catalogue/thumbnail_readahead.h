// Reading the frame index ahead: while the groups page is shown, the thumbnails the first page
// of each of its groups will show are decoded on a thread of its own, so that a click on a
// group finds them ready instead of waiting for their decoding. The group's opening takes a
// thumbnail read ahead only while its index file is still the one that was read (the same
// file, size and times), and decodes any other itself: an index rebuilt or a pack replaced
// since never shows an old thumbnail, and a click that comes before the reading is done gets
// what is ready. What is kept is bounded by the groups of one page, and is forgotten for
// groups that are no longer shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace catalogue {

// Starts reading ahead the first `rowsEach` thumbnails of each group's complete index folder
// ("<install>/6X4/<group>/TAGS", in the frame list's order of names), replacing what was asked
// for before. Thumbnails already read for these groups are kept while their files are
// unchanged, others are forgotten. Asked again for the same groups, it reads again only what
// was handed over since or not reached; while that reading runs, nothing changes.
void ReadThumbnailsAhead(const std::vector<std::string>& groupNames, int rowsEach);

// Stops the reading after the thumbnail it is decoding, without waiting for that: a group's
// opening takes what is ready and decodes the rest itself. What was read stays.
void StopReadingAhead();
// Waits until the reading asked for last has come to its end, or to its stop (for tests).
void FinishReadingAhead();

// The thumbnail read ahead from the index file at `path`, handed over (taken out of what is
// kept) while the file is still the one that was read; none otherwise. A file written over in
// place at its old size within the file system's clock step of the reading is not told apart;
// the index writes every file anew and swaps whole folders in.
std::optional<imaging::Image> TakeThumbnailReadAhead(const std::string& path);

}  // namespace catalogue
