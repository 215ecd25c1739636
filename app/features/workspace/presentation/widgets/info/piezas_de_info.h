#pragma once

// Small pieces the information panels, dialogs and screens share: glyph buttons, labels, a
// page's top bar, a person's row and an on/off switch. Colours come from the theme.

#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/controles/user_avatar.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

namespace piezas {

// A 44 × 44 icon button showing an icon of the set, with its key, tooltip and accessible name.
QToolButton* botonDeIcono(NombreDeIcono icono, const QString& clave, const QString& etiqueta, QWidget* padre);
// The same button without an icon, for one that draws its own.
QToolButton* botonRedondo(const QString& clave, const QString& etiqueta, QWidget* padre);
// A label in that pixel size and weight; secondary text in the secondary colour.
QLabel* etiqueta(const QString& texto, int px, QWidget* padre, int peso = 400, bool secundario = false);
// The caption above a section ("TAREAS", "Miembros"): small, bold, spaced.
QLabel* rotuloDeSeccion(const QString& texto, QWidget* padre, bool acento = false);
// The picture address of a media path (relative paths after the server's base).
std::optional<QString> direccionDeFoto(const QString& ruta);
// Draws the label's text in that colour (a style rule: the window's style sheet would undo
// a palette).
void colorearTexto(QLabel* etiqueta, const QColor& color);
// A search field as the program draws it: the icon set's search icon in the secondary text
// colour at its start, and at least 44 high (the rounded field).
void ponerLupa(QLineEdit* campo);
// Removes and deletes every item and widget of the layout.
void vaciar(QLayout* layout);
// A vertical scroller over the panel's own background: no frame, no horizontal scrolling
// (its content takes the width it is given).
QScrollArea* desplazable(QWidget* padre);

}  // namespace piezas

// The top bar of a full page: a back button (closes the page with nothing) and the title.
class BarraDePagina : public QWidget {
    Q_OBJECT
public:
    BarraDePagina(const QString& titulo, const QString& etiquetaAtras, QWidget* parent = nullptr);
    QToolButton* atras() const { return atras_; }

Q_SIGNALS:
    void alVolver();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* atras_;
};

// A one-line text that gives up width and ends in an ellipsis when it does not fit.
class TextoRecortado : public QWidget {
public:
    TextoRecortado(const QString& texto, int px, int peso, QWidget* parent);
    const QString& texto() const { return texto_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString texto_;
};

// One person in a list: the avatar from the name and photo, the name, an optional line
// under it and something at the end. Tappable unless disabled; hover shows the raised colour.
class FilaDePersona : public QAbstractButton {
    Q_OBJECT
public:
    struct Datos {
        QString nombre;
        QString subtitulo;
        QString foto;   // media path; empty: none
        QString final;  // text at the end
        bool finalEnAcento = true;
        std::optional<NombreDeIcono> iconoFinal;  // an icon at the end, 20 px in the accent colour
        double radio = 16;
        std::optional<QString> inicial;                // the avatar's fallback instead of the name's initial
        std::optional<NombreDeIcono> iconoDeRespaldo;  // or an icon as that fallback (a group's)
    };
    explicit FilaDePersona(Datos datos, QWidget* parent = nullptr);

    const Datos& datos() const { return datos_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Datos datos_;
    QLabel* final_ = nullptr;
};

// A rounded card in the raised colour that holds rows.
class Tarjeta : public QWidget {
    Q_OBJECT
public:
    explicit Tarjeta(QWidget* parent = nullptr, double radio = 20);
    QVBoxLayout* filas() const { return filas_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* filas_;
    double radio_;
};

// One action of a card: an icon of the set, the label and an optional control at the end; a
// dangerous one draws icon and label in the danger colour.
class FilaDeAccion : public QAbstractButton {
    Q_OBJECT
public:
    FilaDeAccion(NombreDeIcono icono, const QString& rotulo, QWidget* parent = nullptr, bool peligro = false,
                 QWidget* control = nullptr, double tamano = 14.5);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int ancho) const override;
    // The icon in the accent colour (a chosen row) or the secondary one.
    void setIconoEnAcento(bool acento);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VistaDeIcono* icono_;
};

// An on/off switch: a track with a sliding thumb, accent when on.
class Interruptor : public QAbstractButton {
    Q_OBJECT
public:
    explicit Interruptor(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(52, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvan
