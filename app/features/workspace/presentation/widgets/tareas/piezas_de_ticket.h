#pragma once

// The small uniform blocks of the ticket page: the card around each block
// (`TarjetaDeTicket`), a labelled row of the compact data card (`FilaDeDatoDeTicket`), a
// section of the side card (`SeccionLateralDeTicket` with its label `RotuloDeTicket`), an
// icon-and-value line (`DatoDeTicket`), the assignees read-only (`ResponsablesEnLectura`) and
// the placeholder text (`TextoVacioDeTicket`). They hold no state beyond their presentation.

#include "core/ui/iconos/icono.h"

#include <QLabel>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tolvan {

class TarjetaDeTicket : public QWidget {
    Q_OBJECT
public:
    // Without `relleno` the content has 16 px on every side.
    explicit TarjetaDeTicket(QWidget* parent = nullptr, std::optional<QMargins> relleno = std::nullopt);
    QVBoxLayout* contenido() const { return contenido_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* contenido_;
};

class RotuloDeTicket : public QLabel {
    Q_OBJECT
public:
    // The text in upper case; a `cantidad` above 0 follows after two spaces in the main colour.
    RotuloDeTicket(const QString& texto, std::optional<int> cantidad, QWidget* parent = nullptr);
    // The label's rich text, for the given main text colour.
    static QString rotuloConCantidad(const QString& texto, std::optional<int> cantidad, const QColor& principal);

protected:
    void changeEvent(QEvent* event) override;

private:
    QString texto_;
    std::optional<int> cantidad_;
};

class FilaDeDatoDeTicket : public QWidget {
    Q_OBJECT
public:
    // `valor` is re-parented into the row; `vencida` paints icon, label and value's default
    // text in the overdue colour and the value in bold.
    FilaDeDatoDeTicket(NombreDeIcono icono, const QString& etiqueta, QWidget* valor, bool vencida, bool ultima,
                       QWidget* parent = nullptr);
    bool vencida() const { return vencida_; }
    bool ultima() const { return ultima_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool vencida_;
    bool ultima_;
};

class SeccionLateralDeTicket : public QWidget {
    Q_OBJECT
public:
    SeccionLateralDeTicket(std::optional<QString> titulo, std::optional<int> cantidad, QWidget* contenido, bool ultima,
                           QWidget* parent = nullptr);
    bool ultima() const { return ultima_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool ultima_;
};

class DatoDeTicket : public QWidget {
    Q_OBJECT
public:
    DatoDeTicket(NombreDeIcono icono, QWidget* valor, QWidget* parent = nullptr);
};

class TextoVacioDeTicket : public QLabel {
    Q_OBJECT
public:
    explicit TextoVacioDeTicket(const QString& texto, QWidget* parent = nullptr);
};

class ResponsablesEnLectura : public QWidget {
    Q_OBJECT
public:
    // `fotoDe`: a name's photo address as stored; a relative one gets the server in front.
    using FotoDe = std::function<std::optional<QString>(const QString&)>;
    ResponsablesEnLectura(const QStringList& nombres, const FotoDe& fotoDe, QWidget* parent = nullptr);
};

// The icon of the set as a small label of the given size and colour.
QLabel* iconoDeTicket(NombreDeIcono icono, int px, const QColor& color, QWidget* parent);

}  // namespace tolvan
