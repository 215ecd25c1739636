#pragma once

// The card that shows a connection link the one time it is available: the link, selectable,
// the "Copiar link" button and the warning that it works like a password.

#include <QString>
#include <QWidget>

namespace tolvan {

class TarjetaDeLink : public QWidget {
    Q_OBJECT
public:
    explicit TarjetaDeLink(const QString& link, QWidget* parent = nullptr);
    const QString& link() const { return link_; }
    // Puts the link on the clipboard; "Link copiado" while the card is shown.
    void copiar();

private:
    QString link_;
};

}  // namespace tolvan
