// The TrueType face list: the installed outline families, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/services.h"

namespace platform {
namespace {

TEST(TrueTypeFacesTest, ListsTheInstalledTrueTypeFamiliesEachOnce) {
    std::vector<std::string> faces = TrueTypeFaces();
    std::set<std::string> unique(faces.begin(), faces.end());
    EXPECT_EQ(unique.size(), faces.size());
    // The program's fonts (the metric twin of its default face, and the fallback).
    EXPECT_TRUE(unique.count("Liberation Sans"));
    EXPECT_TRUE(unique.count("DejaVu Sans"));
    for (const std::string& face : faces) EXPECT_FALSE(face.empty());
}

}  // namespace
}  // namespace platform
