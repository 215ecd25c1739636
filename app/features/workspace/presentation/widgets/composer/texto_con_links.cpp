/*
 * Finds web addresses in plain text and shows them as links in a label. setTexto() stores the raw
 * text, and rehacer() cuts it into pieces and rebuilds the HTML from them, again whenever the
 * theme changes. A click goes through abrirUrl(), which checks the address before passing it to
 * the replaceable opener.
 */
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QDesktopServices>
#include <QEvent>
#include <QRegularExpression>

namespace tolvan {

const QString& regexDeUrl() {
    static const QString patron = QStringLiteral("https?://[^\\s]+");
    return patron;
}

// Joined in order, the pieces give back the whole text. With a match from 4 to 14 in 20 units they
// are 0-4 plain, 4-14 link and 14-20 plain; an empty text gives none.
std::vector<TramoDeTexto> tramosDeTexto(const QString& texto) {
    static const QRegularExpression re(regexDeUrl(), QRegularExpression::CaseInsensitiveOption);
    std::vector<TramoDeTexto> tramos;
    qsizetype desde = 0;
    for (auto it = re.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > desde) tramos.push_back({texto.mid(desde, m.capturedStart() - desde), false});
        tramos.push_back({m.captured(), true});
        desde = m.capturedEnd();
    }
    if (desde < texto.size()) tramos.push_back({texto.mid(desde), false});
    return tramos;
}

bool esUrlAbrible(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString esquema = url.scheme().toLower();
    // A mailto address has no host, so its path, the recipient, is what must be present.
    if (esquema == QLatin1String("mailto")) return !url.path().isEmpty();
    return (esquema == QLatin1String("http") || esquema == QLatin1String("https")) && !url.host().isEmpty();
}

// Returns a reference to the single shared opener, so assigning to it changes how later links
// open.
std::function<bool(const QUrl&)>& abridorDeLinks() {
    static std::function<bool(const QUrl&)> abridor = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return abridor;
}

bool abrirUrl(const QString& texto) {
    const QUrl url(texto.trimmed());
    if (!esUrlAbrible(url)) return false;
    try {
        if (abridorDeLinks()) abridorDeLinks()(url);
    } catch (...) {
        // No browser, or one that refused it: nothing to tell the user.
    }
    // True means the address was accepted, not that a browser opened.
    return true;
}

TextoConLinks::TextoConLinks(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    // QLabel emits linkActivated only while it does not open links itself.
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [](const QString& url) { abrirUrl(url); });
    setTocables(true);
}

void TextoConLinks::setTexto(const QString& texto) {
    texto_ = texto;
    rehacer();
}

void TextoConLinks::setTocables(bool tocables) {
    tocables_ = tocables;
    setTextInteractionFlags(tocables ? Qt::LinksAccessibleByMouse : Qt::NoTextInteraction);
    // When links are off, clicks pass to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !tocables);
    rehacer();
}

void TextoConLinks::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The accent colour is written into the HTML, so a new palette needs new markup.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) rehacer();
}

void TextoConLinks::rehacer() {
    const QString acento = TolvanColorsX::colors(this).acento.name();
    // pre-wrap keeps the line breaks and repeated spaces that HTML would collapse.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const TramoDeTexto& t : tramosDeTexto(texto_)) {
        const QString visible = t.texto.toHtmlEscaped();
        if (!t.link) {
            html += visible;
            continue;
        }
        // Quotes are percent-encoded, so an address cannot end the href early, while "%" is kept
        // so existing escapes are not encoded twice. The three-argument arg() substitutes in one
        // pass; chained calls would take the "%2" of a "%20" for a placeholder.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline\">%3</a>")
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(t.texto, "/:?#[]@!$&'()*+,;=%~")), acento, visible);
    }
    html += QStringLiteral("</span>");
    if (html != text()) setText(html);
}

}  // namespace tolvan
