/*
 * Derives cache file names and download addresses for sender photos. A photo and its failure
 * marker share one stem, built from nombreSeguro and huella, and differ in the extension alone.
 */
#include "features/auth/push/fotos_de_aviso.h"

#include "core/net/api_config.h"

namespace tolvan {

QString FotosDeAviso::nombreSeguro(const QString& userId) {
    QString out;
    out.reserve(userId.size());
    for (const QChar c : userId) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
        // Replaced unit by unit, so different ids can meet: "a.b" and "a-b" both give "a_b".
        out.append(keep ? c : QChar(u'_'));
    }
    return out.left(64);
}

QString FotosDeAviso::huella(const QString& photoPath) {
    uint32_t hash = 0x811c9dc5u;
    for (const QChar unit : photoPath) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    // Padded with zeros to a fixed width: 0xabc becomes "00000abc".
    return QStringLiteral("%1").arg(hash, 8, 16, QChar(u'0'));
}

QString FotosDeAviso::archivoDeFoto(const QString& userId, const QString& photoPath) {
    return nombreSeguro(userId) + QStringLiteral("-") + huella(photoPath) + QStringLiteral(".png");
}

QString FotosDeAviso::marcaDeFallo(const QString& userId, const QString& photoPath) {
    return nombreSeguro(userId) + QStringLiteral("-") + huella(photoPath) + QStringLiteral(".sin");
}

std::optional<QString> FotosDeAviso::urlDeFoto(const QString& photoPath) {
    // Tested before the prefixes, because "/uploads/../x" would pass the first of them.
    if (photoPath.contains(QStringLiteral(".."))) return std::nullopt;
    if (photoPath.startsWith(QStringLiteral("/uploads/"))) return ApiConfig::mediaUrl(photoPath);
    if (photoPath.startsWith(ApiConfig::apiBase() + QStringLiteral("/uploads/"))) return photoPath;
    return std::nullopt;
}

}  // namespace tolvan
