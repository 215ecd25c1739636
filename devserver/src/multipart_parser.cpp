/*
 * Reads the boundary from a Content-Type value and cuts a multipart body into parts with a single
 * offset that only moves forward. After each delimiter, parseMultipart either stops at "--" or
 * lets readPartHeaders move the offset past the headers, then looks for the next delimiter to
 * bound the content. The same parameter splitter serves the Content-Type value and
 * Content-Disposition lines. A failure comes back as text in the result's error, beside any parts
 * read before it, so callers check ok() before using the parts.
 */
#include "multipart_parser.h"

namespace tolvan::devserver {
namespace {

constexpr qsizetype kMaxHeaderBlock = 16 * 1024;
// Checked before a part is read: 256 parts pass, and the start of a 257th is an error.
constexpr size_t kMaxParts = 256;
constexpr qsizetype kMaxBoundary = 70;  // RFC 2046

// Gives a narrower view of the same bytes, so the result lives only as long as the buffer behind
// `v`.
QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t')) v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t')) v.chop(1);
    return v;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Splits "value; key=val; key2=\"quoted \\\" val\"" into parameters. Gives the leading
// value and calls `onParam` for each parameter with the unquoted value.
template <typename F>
QByteArrayView splitParams(QByteArrayView header, F onParam) {
    qsizetype i = 0;
    const qsizetype n = header.size();
    while (i < n && header[i] != ';') ++i;
    const QByteArrayView value = trimmed(header.first(i));
    while (i < n) {
        // `i` rests on a ';' here in each pass, because the loops below stop only there or at the
        // end. A trailing ';' yields an empty key, which is dropped further down.
        ++i;  // skip ';'
        qsizetype keyStart = i;
        while (i < n && header[i] != '=' && header[i] != ';') ++i;
        const QByteArrayView key = trimmed(header.sliced(keyStart, i - keyStart));
        QByteArray val;
        if (i < n && header[i] == '=') {
            ++i;
            while (i < n && (header[i] == ' ' || header[i] == '\t')) ++i;
            if (i < n && header[i] == '"') {
                ++i;
                // Only an unescaped quote ends this loop, so a ';' inside quotes stays in the
                // value: name="a;b" gives a;b.
                while (i < n && header[i] != '"') {
                    // Drops the backslash and keeps the byte after it, even a quote. A backslash
                    // that is the last byte of the header is kept.
                    if (header[i] == '\\' && i + 1 < n) ++i;
                    val.append(header[i]);
                    ++i;
                }
                if (i < n) ++i;  // closing quote
                while (i < n && header[i] != ';') ++i;
            } else {
                const qsizetype vs = i;
                while (i < n && header[i] != ';') ++i;
                val = trimmed(header.sliced(vs, i - vs)).toByteArray();
            }
        }
        if (!key.isEmpty()) onParam(key, val);
    }
    return value;
}

QString partError(const char* what) { return QString::fromUtf8(what); }

}  // namespace

// Exact, case-sensitive match; with repeated names the first part wins. The pointer goes into
// `parts`, so it dies with the result or when the vector changes.
const MultipartPart* MultipartResult::find(QByteArrayView name) const {
    for (const auto& part : parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

std::optional<QByteArray> multipartBoundary(QByteArrayView contentType) {
    std::optional<QByteArray> boundary;
    // The type is known only once splitParams returns, so the boundary is collected first and
    // judged after. If it is repeated, the last one counts.
    const QByteArrayView type = splitParams(contentType, [&](QByteArrayView key, const QByteArray& val) {
        if (equalsNoCase(key, "boundary")) boundary = val;
    });
    if (!equalsNoCase(type, "multipart/form-data")) return std::nullopt;
    if (!boundary || boundary->isEmpty() || boundary->size() > kMaxBoundary) return std::nullopt;
    return boundary;
}

namespace {

// Reads one part's header block, up to its empty line, from `pos` (left after it). The
// error text, or an empty one on success.
QString readPartHeaders(QByteArrayView body, qsizetype& pos, MultipartPart& part) {
    bool hasDisposition = false;
    while (true) {
        const qsizetype eol = body.indexOf("\r\n", pos);
        if (eol < 0 || eol - pos > kMaxHeaderBlock) return partError("El cuerpo multipart terminó antes de tiempo.");
        const QByteArrayView line = body.sliced(pos, eol - pos);
        pos = eol + 2;
        // `pos` is already past the empty line, so it now marks the first content byte.
        if (line.isEmpty()) break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return partError("Encabezado inválido en el cuerpo multipart.");
        const QByteArrayView key = trimmed(line.first(colon));
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (equalsNoCase(key, "content-disposition")) {
            const QByteArrayView kind = splitParams(value, [&](QByteArrayView k, const QByteArray& v) {
                if (equalsNoCase(k, "name")) {
                    part.name = v;
                } else if (equalsNoCase(k, "filename")) {
                    part.fileName = v;
                    // Tells filename="" apart from no filename at all; both leave fileName empty.
                    part.hasFileName = true;
                }
            });
            hasDisposition = equalsNoCase(kind, "form-data");
        } else if (equalsNoCase(key, "content-type")) {
            part.contentType = value.toByteArray();
        }
    }
    if (!hasDisposition || part.name.isEmpty()) return partError("Una parte del multipart no tiene nombre de campo.");
    return {};
}

}  // namespace

MultipartResult parseMultipart(QByteArrayView body, QByteArrayView boundary) {
    MultipartResult result;
    if (boundary.isEmpty() || boundary.size() > kMaxBoundary) {
        result.error = partError("El límite del multipart no es válido.");
        return result;
    }
    // With boundary X this is "--X" (3 bytes) and the delimiter is CRLF plus that (5 bytes). A
    // body starting with "--X" continues at offset 3; one starting with "hi", CRLF, "--X"
    // continues at 2 + 5 = 7.
    const QByteArray dashBoundary = "--" + boundary.toByteArray();
    const QByteArray delimiter = "\r\n" + dashBoundary;

    // The first delimiter sits at the very start or after a preamble ending in CRLF.
    qsizetype pos;
    if (body.startsWith(dashBoundary)) {
        pos = dashBoundary.size();
    } else {
        const qsizetype at = body.indexOf(delimiter);
        if (at < 0) {
            result.error = partError("El cuerpo multipart no tiene ninguna parte.");
            return result;
        }
        pos = at + delimiter.size();
    }

    // `pos` is just past a delimiter on each pass and never beyond the body's size, so sliced(pos)
    // is valid, if perhaps empty.
    while (true) {
        // After a delimiter: "--" closes the body; otherwise optional blanks and CRLF.
        if (body.sliced(pos).startsWith("--")) return result;
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (!body.sliced(pos).startsWith("\r\n")) {
            result.error = partError("El cuerpo multipart está mal formado.");
            return result;
        }
        pos += 2;
        if (result.parts.size() >= kMaxParts) {
            result.error = partError("El cuerpo multipart tiene demasiadas partes.");
            return result;
        }

        // Header block, up to an empty line.
        MultipartPart part;
        result.error = readPartHeaders(body, pos, part);
        if (!result.ok()) return result;

        // Content runs up to the next CRLF + delimiter.
        const qsizetype end = body.indexOf(delimiter, pos);
        if (end < 0) {
            result.error = partError("El cuerpo multipart terminó antes de tiempo.");
            return result;
        }
        // The CRLF before the boundary belongs to the delimiter and stays out of the data. When
        // `end` equals `pos` the part is valid and empty.
        part.data = body.sliced(pos, end - pos);
        result.parts.push_back(std::move(part));
        pos = end + delimiter.size();
    }
}

}  // namespace tolvan::devserver
