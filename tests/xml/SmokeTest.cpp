#include "xml/XmlDom.h"
#include <gtest/gtest.h>
TEST(Xml, Smoke) { auto d = kf::xml::NewXmlDocument(); EXPECT_TRUE(d->loadFromText(L"<a/>")); }
