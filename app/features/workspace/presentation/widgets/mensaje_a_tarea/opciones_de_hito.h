#pragma once

// The choice controls of the message-to-task sheet: the option chip, the row that wraps chips
// onto lines, the chosen-destination card, a list to choose from and its rows. They hold no
// state of the sheet: the sheet builds them anew from its state after every change.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"

#include <QAbstractButton>
#include <QPainter>
#include <QLayout>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tolvan {

// A pill-shaped option: accent outline and tint when selected, the second surface otherwise.
// Compact: a 34 px pill centred in a 44 px band that takes the tap too.
class OpcionDeHito : public QAbstractButton {
    Q_OBJECT
public:
    OpcionDeHito(std::optional<IconoDeHito> icono, const QString& texto, bool seleccionada, bool compacta,
                 QWidget* parent = nullptr, const QString& etiquetaAccesible = {});

    bool seleccionada() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The sheet decides the selection; a tap only runs the action.
    void nextCheckState() override {}

private:
    QRectF pastilla() const;

    std::optional<IconoDeHito> icono_;
    bool compacta_;
    // Measured and painted with the same font, whatever the style sheet gives the widget.
    QFont fuente_;
};

// Lays its widgets out left to right in lines that wrap.
class DisposicionQueSeParte : public QLayout {
public:
    DisposicionQueSeParte(int entreOpciones, int entreLineas, QWidget* parent = nullptr);
    ~DisposicionQueSeParte() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int disponer(const QRect& rect, bool aplicar) const;

    std::vector<QLayoutItem*> items_;
    int entreOpciones_;
    int entreLineas_;
};

// `_filaDeOpciones`: wide, 8 px between chips and lines; compact, 6 px and none.
QWidget* filaDeOpciones(const std::vector<QWidget*>& opciones, bool compacta, QWidget* parent);

// The chosen destination: icon, name over (or beside) its detail, "Cambiar" and an arrow.
class DestinoElegido : public QAbstractButton {
    Q_OBJECT
public:
    DestinoElegido(const QString& nombre, const QString& detalle, bool privado, bool abierto, bool compacta,
                   QWidget* parent = nullptr);
    bool abierto() const { return abierto_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool abierto_;
};

// `_ListaElegible`: the rows of a list to choose from, scrolling inside `tope` px.
class ListaElegible : public QScrollArea {
public:
    explicit ListaElegible(int tope, QWidget* parent = nullptr);
    QVBoxLayout* filas() const { return filas_; }
    // Fits the height to the rows, up to the limit, ending on a row's edge; call once the rows
    // are in.
    void ajustar();

private:
    QVBoxLayout* filas_;
    int tope_;
};

// A row of a list to choose from: a radio button (filled in the accent colour when chosen),
// what the row puts before its name, the name (bold when chosen) and an optional second line.
class FilaConRadio : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;

protected:
    // `altoConSegunda`: the row's height when it has a second line (48 without).
    FilaConRadio(const QString& nombre, const QString& segunda, bool elegida, int altoConSegunda, QWidget* parent);
    // Paints what goes before the name, from x on; gives the x where the name starts.
    virtual double pintarDelante(QPainter& p, const TolvanColors& c, double x) = 0;
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString segunda_;
    int altoConSegunda_;
};

// One destination of a list: its icon before the name, and an optional detail.
class FilaDeGrupo : public FilaConRadio {
    Q_OBJECT
public:
    FilaDeGrupo(const QString& nombre, const QString& detalle, IconoDeHito icono, bool elegida,
                QWidget* parent = nullptr);

protected:
    double pintarDelante(QPainter& p, const TolvanColors& c, double x) override;

private:
    IconoDeHito icono_;
};

// `_NombreYDetalle`: the name, then "·" and the detail when at least 28 px remain.
class NombreYDetalle : public QWidget {
    Q_OBJECT
public:
    NombreYDetalle(const QString& nombre, const QString& detalle, QWidget* parent = nullptr);
    // Whether the detail shows at the current width.
    bool muestraDetalle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString nombre_;
    QString detalle_;
    QFont fuente_;
};

}  // namespace tolvan
