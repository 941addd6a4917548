#pragma once
// Loading helpers of the XML tests.
#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

#include <string>

namespace kf::xml::test {

using kf::test::ReadBytes;
using kf::test::TempDir;
using kf::test::WriteBytes;

inline XmlDocument Parse(std::wstring_view text, bool keepWhitespace = true) {
    XmlDocument document = NewXmlDocument();
    document->setKeepWhitespace(keepWhitespace);
    EXPECT_TRUE(document->loadFromText(text)) << document->lastParseError().line << ":"
                                              << document->lastParseError().column;
    return document;
}

inline XmlDocument ParseBytes(std::string_view bytes, bool keepWhitespace = true) {
    XmlDocument document = NewXmlDocument();
    document->setKeepWhitespace(keepWhitespace);
    EXPECT_TRUE(document->loadFromStream(bytes)) << document->lastParseError().line << ":"
                                                 << document->lastParseError().column;
    return document;
}

inline std::wstring FixturePath(std::wstring_view name) {
    return std::wstring(KF_SOURCE_FIXTURES) + L"\\xml\\" + std::wstring(name);
}

}  // namespace kf::xml::test
