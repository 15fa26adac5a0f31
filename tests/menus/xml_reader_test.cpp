/*
 * Tests the menu XML reader by parsing short texts and walking the result with a cursor, which
 * consists of the tag it is in and a current child of that tag. FindTag moves to a later child,
 * EnterTag goes down into the current one, and LeaveTag comes back up with that child current
 * again. ResetToRoot returns to the start of the document tag, which is needed to look at earlier
 * children. Two helpers turn a document or its error into one string, so that trees and messages
 * can be compared in one table.
 */
#include "menus/library/MNU_XmlReader.h"
#include "tools/datakit/menu_xml_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The children of the tag the cursor is in, as "NAME='content'" for leaves and
// "NAME(children)" for tags with children, separated by blanks.
std::string Dump(MNU_CXmlReader &xml) {
    std::string out;
    while (xml.FindTag()) {
        if (!out.empty()) out += ' ';
        out += xml.GetSubTagName();
        // Taken before EnterTag, because afterwards the sub-tag calls refer to the children of
        // this tag. The text is used just for leaves; a tag with children drops it.
        std::string data = xml.GetSubTagData();
        xml.EnterTag();
        std::string children = Dump(xml);
        // Leaving makes the tag just visited current again, so the next FindTag in this loop goes
        // on with its following sibling.
        xml.LeaveTag();
        out += children.empty() ? "='" + data + "'" : "(" + children + ")";
    }
    return out;
}

std::string Parse(const std::string &text) {
    MNU_CXmlReader xml;
    // Errors share the return value with trees, marked by their prefix, so one expected string
    // covers either outcome.
    if (!xml.Parse(text.c_str())) return "error: " + xml.GetError();
    EXPECT_TRUE(xml.ResetToRoot());
    return xml.GetTagName() + "(" + Dump(xml) + ")";
}

// Entities are decoded once, so &amp;amp; becomes &amp;, while unknown ones and a lone ampersand
// stay as written. A CDATA section replaces the text around it and is not decoded. A start tag
// ends at its first '>', even inside quotes, so value="a>b" leaves b"> at the front of the
// content.
TEST(MenuXmlReader, DocumentsGiveTheirTagTreeOrTheExactError) {
    struct Case {
        const char *text;
        // An end tag that does not match is reported with the name of the open tag: <A><B></C>
        // names B. An empty text fails without a message, which leaves the bare prefix.
        const char *expected;
    } cases[] = {
        {"<A><B>1</B><C>2</C></A>", "A(B='1' C='2')"},
        {"<A><B/><C><D>x</D></C></A>", "A(B='' C(D='x'))"},
        {"<A><B>  x &lt; y &amp;amp; </B></A>", "A(B='  x < y &amp; ')"},
        {"<A><B>&gt;&apos;&quot;&unknown;&</B></A>", "A(B='>'\"&unknown;&')"},
        {"<A><B> <![CDATA[<b>bold</b> &lt;]]> tail</B></A>", "A(B='<b>bold</b> &lt;')"},
        {"<?xml version=\"1.0\"?><!-- note --><A><B>1</B></A>", "A(B='1')"},
        {"<!DOCTYPE x><A><!-- <B>no</B> --><B>1</B></A> trailing <Z>", "A(B='1')"},
        {"<A><B value=\"a>b\">t</B></A>", "A(B='b\">t')"},
        {"<A><B>1</B junk ></A>", "A(B='1')"},
        {"<A>\n\t<B>1</B>\n</A>", "A(B='1')"},
        {"<A></A>", "A()"},
        {"", "error: "},
        {"no tags at all", "error: Element tag not found"},
        {"<A><B></C></A>", "error: End tag does not correspond to B"},
        {"<A><B>", "error: Element tag not found"},
        {"<A><B>x</B>", "error: Element tag not found"},
        {"<A><", "error: Abrupt end within tag"},
        {"<\"A\">", "error: Tag starts with quote"},
        {"<A><B", "error: End of tag not found"},
        {"<A><!-- open", "error: End of tag not found"},
        {"<A></>", "error: End tag does not correspond to A"},
        {"<A><B>x<\"q\" B></B></A>", "error: Tag starts with quote"},
        {"<A></A", "error: End tag not completed for element A"},
        {"</A>", "error: Element tag not found"},
    };
    for (const Case &c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST(MenuXmlReader, FindTagOnlyLooksForward) {
    MNU_CXmlReader xml;
    ASSERT_TRUE(xml.Parse("<A><B>1</B><C>2</C></A>"));
    EXPECT_TRUE(xml.FindTag("C")); // moves inside the document tag first
    // B lies behind the cursor. The failed search leaves C current, as the next check shows.
    EXPECT_FALSE(xml.FindTag("B"));
    EXPECT_EQ(xml.GetSubTagName(), "C");
    ASSERT_TRUE(xml.ResetToRoot());
    EXPECT_TRUE(xml.FindTag("B"));
    EXPECT_TRUE(xml.FindTag("C"));
    EXPECT_EQ(xml.GetSubTagData(), "2");
    ASSERT_TRUE(xml.ResetToRoot());
    // The whole name must match, so BB does not find B. The miss does not move the cursor, and B
    // can still be found by the next call.
    EXPECT_FALSE(xml.FindTag("BB"));
    EXPECT_TRUE(xml.FindTag("B[1]")); // a wanted name may go on with '['
    EXPECT_TRUE(xml.ResetToRoot());
    // If the first call finds C, B is already behind it; if it does not, the second call is never
    // made.
    EXPECT_FALSE(xml.FindTag("C", false) && xml.FindTag("B"));
}

TEST(MenuXmlReader, EnterAndLeaveKeepTheirPlace) {
    MNU_CXmlReader xml;
    ASSERT_TRUE(xml.Parse("<A><B><X>1</X></B><C>2</C></A>"));
    ASSERT_TRUE(xml.ResetToRoot("A"));
    EXPECT_FALSE(xml.LeaveTag()); // never leaves the document tag
    ASSERT_TRUE(xml.FindTag("B"));
    ASSERT_TRUE(xml.EnterTag());
    EXPECT_EQ(xml.GetTagName(), "B");
    EXPECT_EQ(xml.GetDepth(), 1);
    ASSERT_TRUE(xml.FindTag("X"));
    EXPECT_EQ(xml.GetSubTagData(), "1");
    ASSERT_TRUE(xml.LeaveTag());
    // B is current again, not its child X, so the following FindTag moves on to C.
    EXPECT_EQ(xml.GetSubTagName(), "B");
    EXPECT_TRUE(xml.FindTag());
    EXPECT_EQ(xml.GetSubTagName(), "C");
    // A name given to ResetToRoot must be that of the document tag.
    EXPECT_FALSE(xml.ResetToRoot("B"));
    EXPECT_TRUE(xml.ResetToRoot("A"));
    EXPECT_TRUE(xml.EnterTag()); // enters the first child when none is current
    EXPECT_EQ(xml.GetTagName(), "B");
}

TEST(MenuXmlReader, FailedParseLeavesNoDocument) {
    MNU_CXmlReader xml;
    ASSERT_TRUE(xml.Parse("<A><B>1</B></A>"));
    // A failed parse also discards the document parsed before it, so the cursor calls below must
    // fail quietly instead of walking the old tags.
    EXPECT_FALSE(xml.Parse("<A><B></C></A>"));
    EXPECT_FALSE(xml.ResetToRoot());
    EXPECT_FALSE(xml.FindTag());
    EXPECT_FALSE(xml.EnterTag());
    EXPECT_EQ(xml.GetSubTagData(), "");
    EXPECT_FALSE(xml.Parse(nullptr));
    EXPECT_EQ(xml.GetError(), "End tag does not correspond to B"); // kept until the next error
}

TEST(MenuXmlReader, BoundsRefuseDeepAndHugeDocuments) {
    std::string deep;
    // Counting up to and including kMaxDepth opens one level more than is allowed.
    for (int i = 0; i <= MNU_CXmlReader::kMaxDepth; ++i) deep += "<D>";
    for (int i = 0; i <= MNU_CXmlReader::kMaxDepth; ++i) deep += "</D>";
    MNU_CXmlReader xml;
    EXPECT_FALSE(xml.Parse(deep.c_str()));
    EXPECT_EQ(xml.GetError(), "Elements nested too deeply in D");
    // One level less is accepted.
    std::string fits = deep.substr(3, deep.size() - 7);
    // The cut takes the first <D>, 3 characters, and the last </D>, 4 characters, hence the size
    // minus 7.
    EXPECT_TRUE(xml.Parse(fits.c_str()));

    std::string huge(MNU_CXmlReader::kMaxTextSize + 1, ' ');
    // The text starts with a valid document, so nothing but its length can make the parse fail.
    huge.replace(0, 7, "<A></A>");
    EXPECT_FALSE(xml.Parse(huge.data(), huge.size()));
    EXPECT_EQ(xml.GetError(), "Document too large");
    EXPECT_FALSE(xml.ResetToRoot());
}

TEST(MenuXmlReader, LongTagNamesAreCutInErrorTexts) {
    std::string name(1000, 'N');
    MNU_CXmlReader xml;
    EXPECT_FALSE(xml.Parse(("<A><" + name + "></C></A>").c_str()));
    const std::string prefix = "End tag does not correspond to ";
    // One character of kErrorSize is kept for the terminating zero. The fixed prefix stays whole
    // and the name fills what is left.
    EXPECT_EQ(xml.GetError().size(), MNU_CXmlReader::kErrorSize - 1);
    EXPECT_EQ(xml.GetError(), prefix + name.substr(0, MNU_CXmlReader::kErrorSize - 1 - prefix.size()));
}

TEST(MenuXmlReader, ReadsWhatTheDataKitWrites) {
    datakit::MenuXmlWriter writer;
    writer.Open("PACKAGE");
    writer.Leaf("NAME", "a <b> & 'c' \"d\"");
    writer.Open("AREA");
    // The CDATA text must come back with &amp; untouched, whereas the leaf above is escaped by the
    // writer and decoded by the reader.
    writer.LeafCData("STRING", "<raw> &amp;");
    writer.Empty("FLAG");
    writer.Close();
    writer.Close();
    EXPECT_EQ(Parse(writer.Text()), "PACKAGE(NAME='a <b> & 'c' \"d\"' AREA(STRING='<raw> &amp;' FLAG=''))");
}

TEST(MenuXmlReader, ManyTagsGrowTheTable) {
    std::string text = "<A>";
    // Each tag holds its own index, so one lost or misplaced while the table grows shows up as a
    // wrong number, not just as a wrong count.
    for (int i = 0; i < 2000; ++i) text += "<B>" + std::to_string(i) + "</B>";
    text += "</A>";
    MNU_CXmlReader xml;
    ASSERT_TRUE(xml.Parse(text.c_str()));
    ASSERT_TRUE(xml.ResetToRoot());
    int count = 0;
    while (xml.FindTag("B")) {
        EXPECT_EQ(xml.GetSubTagData(), std::to_string(count));
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

} // namespace
