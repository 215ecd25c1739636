#pragma once

// Free text with its web addresses as links: the spans of a text, the one function that
// opens an address from the interface, and the label that draws such a text.

#include <QLabel>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace tolvan {

// One piece of a text: plain, or a web address.
struct TramoDeTexto {
    QString texto;
    bool link = false;
    friend bool operator==(const TramoDeTexto&, const TramoDeTexto&) = default;
};

// The pattern of a link: "http://" or "https://" in any letter case, then everything up to
// the next white space (trailing punctuation included).
const QString& regexDeUrl();

// The text cut into plain spans and link spans, left to right; an empty text has none.
std::vector<TramoDeTexto> tramosDeTexto(const QString& texto);

// Only web and mail addresses leave the program: http, https and mailto. Anything else a
// message may hold (file:, smb:, a custom handler) is refused.
bool esUrlAbrible(const QUrl& url);

// The link opener, replaceable in tests: hands the address to the system's browser and
// answers whether something took it.
std::function<bool(const QUrl&)>& abridorDeLinks();

// Opens an address typed in a text. An unparsable text or a refused scheme does nothing;
// a failure to open is swallowed. Answers whether the address was handed to the opener.
bool abrirUrl(const QString& texto);

// A label that draws a text with its addresses underlined in the accent colour; with
// `tocables` a click on one opens it, otherwise clicks go to the control beneath.
class TextoConLinks : public QLabel {
    Q_OBJECT
public:
    explicit TextoConLinks(QWidget* parent = nullptr);

    void setTexto(const QString& texto);
    const QString& texto() const { return texto_; }
    void setTocables(bool tocables);
    bool tocables() const { return tocables_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rehacer();

    QString texto_;
    bool tocables_ = true;
};

}  // namespace tolvan
