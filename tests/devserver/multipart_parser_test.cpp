/*
 * Checks the two steps of reading an uploaded form. multipartBoundary() takes the boundary from
 * the Content-Type header, and parseMultipart() uses it to split the body into named parts, each
 * with its data and, for files, a name and a type. The tests build bodies byte by byte, partly
 * with filePart(), since the exact line endings decide where a part ends. Two tables of cases
 * cover the headers and the broken bodies, where the result has to be an error.
 */
#include "multipart_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvan::devserver {
namespace {

// One Content-Type header and the boundary it should give. The struct holds bare pointers, so the
// texts must outlive the tests.
struct BoundaryCase {
    const char* name;
    const char* header;
    const char* boundary;  // nullptr: none expected
};

// Prints the case name in failure messages in place of the raw pointers.
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class MultipartBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(MultipartBoundaryTest, ReadsTheBoundaryOfFormData) {
    const BoundaryCase& c = GetParam();
    const auto boundary = multipartBoundary(c.header);
    if (c.boundary) {
        ASSERT_TRUE(boundary.has_value());
        EXPECT_EQ(*boundary, QByteArray(c.boundary));
    } else {
        // The streamed text is evaluated only when the check fails, and then there is a value to
        // show, so the dereference is never reached on an empty optional.
        EXPECT_FALSE(boundary.has_value()) << boundary->toStdString();
    }
}

// One character over the 70 that the MIME standard allows for a boundary.
const std::string k71(71, 'x');
// Kept at namespace scope because the tooLong case stores its c_str(), which must stay valid while
// the tests run. It is built from k71, so it has to come after it.
const std::string k71Header = "multipart/form-data; boundary=" + k71;

// Quotes are removed and protect what is inside: in "a b;c" the semicolon does not end the
// parameter. Type and parameter names match in any case, but a boundary on another type, such as
// multipart/mixed, is refused.
INSTANTIATE_TEST_SUITE_P(
    devserver, MultipartBoundaryTest,
    ::testing::Values(BoundaryCase{"plain", "multipart/form-data; boundary=abc123", "abc123"},
                      // Qt's own multipart writer quotes the boundary.
                      BoundaryCase{"quoted", "multipart/form-data; boundary=\"boundary_.oOo._AbC==\"",
                                   "boundary_.oOo._AbC=="},
                      BoundaryCase{"quotedWithSeparators", "multipart/form-data; boundary=\"a b;c\"", "a b;c"},
                      BoundaryCase{"caseAndOtherParams", "Multipart/Form-Data; charset=utf-8; BOUNDARY=zz", "zz"},
                      BoundaryCase{"notFormData", "multipart/mixed; boundary=abc", nullptr},
                      BoundaryCase{"notMultipart", "application/json", nullptr},
                      BoundaryCase{"missingBoundary", "multipart/form-data", nullptr},
                      BoundaryCase{"emptyBoundary", "multipart/form-data; boundary=\"\"", nullptr},
                      BoundaryCase{"tooLong", k71Header.c_str(), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes one file part, from its delimiter to the CRLF after the data. That last CRLF belongs to
// the next delimiter and not to the content, so the caller must add another part or the closing
// delimiter.
QByteArray filePart(const QByteArray& boundary, const QByteArray& name, const QByteArray& fileName,
                    const QByteArray& data) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
}

TEST(devserverMultipart, SplitsFieldsAndFileKeepingBinaryContent) {
    // The length is given because the NUL would otherwise cut the text short at 4 bytes. Neither
    // lookalike may end the part: the first "--xyz" does not follow a CRLF, and the last line is
    // only "--xy".
    const QByteArray binary("a\r\nb\0c--xyz\r\n--xy", 17);  // CRLF, NUL and a near-delimiter inside
    const QByteArray body = "--xyz\r\nContent-Disposition: form-data; name=\"recorte_desde_ms\"\r\n\r\n1500\r\n" +
                            filePart("xyz", "file", "clip.mp4", binary) + "--xyz--\r\n";
    const MultipartResult result = parseMultipart(body, "xyz");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.parts.size(), 2u);
    EXPECT_EQ(result.parts[0].name, "recorte_desde_ms");
    // A plain field is told from a file by the missing filename, not by its content.
    EXPECT_FALSE(result.parts[0].hasFileName);
    EXPECT_EQ(result.parts[0].data, "1500");
    const MultipartPart* file = result.find("file");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->hasFileName);
    EXPECT_EQ(file->fileName, "clip.mp4");
    EXPECT_EQ(file->contentType, "application/octet-stream");
    // Compared over the full 17 bytes, so a parser that stopped at the NUL or at a lookalike would
    // fail here.
    EXPECT_EQ(file->data.toByteArray(), binary);
}

TEST(devserverMultipart, IgnoresPreambleAndEpilogue) {
    // Text before the first delimiter and after the closing one is not part of the form, even when
    // it contains "--b" as the epilogue does.
    const QByteArray body =
        "this is a preamble\r\n" + filePart("b", "file", "a.txt", "hola") + "--b--\r\nepilogue --b\r\n";
    const MultipartResult result = parseMultipart(body, "b");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(result.parts[0].data, "hola");
}

TEST(devserverMultipart, KeepsAnEmptyFileAndTheClientNameAsGiven) {
    // With no data, the blank line after the headers is followed at once by the CRLF of the
    // delimiter. The body also ends right after "--b--", so a final CRLF is not required.
    const QByteArray body = filePart("b", "file", "../../etc/passwd", "") + "--b--";
    const MultipartResult result = parseMultipart(body, "b");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_TRUE(result.parts[0].data.isEmpty());
    EXPECT_EQ(result.parts[0].fileName, "../../etc/passwd");  // a label only, never a path
}

TEST(devserverMultipart, HeaderNamesAreCaseInsensitiveAndQuotesUnescaped) {
    // After the C++ escapes, the filename on the wire is "di \"hola\".txt"; the parser removes the
    // outer quotes and the backslashes, which leaves di "hola".txt.
    const QByteArray body =
        "--b\r\ncontent-disposition: FORM-DATA; NAME=\"file\"; filename=\"di \\\"hola\\\".txt\"\r\n"
        "CONTENT-TYPE: text/plain\r\n\r\nx\r\n--b--";
    const MultipartResult result = parseMultipart(body, "b");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(result.parts[0].name, "file");
    EXPECT_EQ(result.parts[0].fileName, "di \"hola\".txt");
    EXPECT_EQ(result.parts[0].contentType, "text/plain");
}

// A malformed body, read with the boundary "b". None of them contains a NUL, so a plain C string
// is enough.
struct BrokenCase {
    const char* name;
    const char* body;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class MultipartBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(MultipartBrokenTest, IsAnErrorNotAPartialResult) {
    // A broken body must fail as a whole and say why, so both ok() and the error text are checked.
    const MultipartResult result = parseMultipart(QByteArray(GetParam().body), "b");
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
}

// The bodies are cut off at different points, lack a proper name or form-data disposition, or
// break the line rules. "--b" at the very end is neither a new part nor the closing "--b--",
// "--bX" is not the delimiter, and lines ending in LF alone are not accepted.
INSTANTIATE_TEST_SUITE_P(
    devserver, MultipartBrokenTest,
    ::testing::Values(
        BrokenCase{"noDelimiter", "just some text"},
        BrokenCase{"truncatedContent",
                   "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a\"\r\n\r\nabc"},
        BrokenCase{"truncatedHeaders", "--b\r\nContent-Disposition: form-data; name=\"file\""},
        BrokenCase{"missingClosingAfterPart", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--b"},
        BrokenCase{"partWithoutName", "--b\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b--"},
        BrokenCase{"notFormData", "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--b--"},
        BrokenCase{"headerWithoutColon", "--b\r\nContent-Disposition form-data; name=\"a\"\r\n\r\nx\r\n--b--"},
        BrokenCase{"bareLineFeeds", "--b\nContent-Disposition: form-data; name=\"a\"\n\nx\n--b--"},
        BrokenCase{"garbageAfterDelimiter", "--bX\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--b--"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan::devserver
