#pragma once

// `_ColumnaResaltable`: one column of the desktop My board. Its content (a state section or
// an own column's section) sits in a column scroller that the board scrolls while a card is
// dragged near its ends; over it lies a 2-px border in the column's colour with corners of
// 16, shown (in 120 ms) while a card the column would take hovers over it. It is the drop
// target of its column.

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tolvan {

class TableroDeEscritorio;

// A column scroller holding one widget as tall as it asks to be at the scroller's width.
class ScrollDeSeccion final : public ScrollDeColumna {
    Q_OBJECT

public:
    explicit ScrollDeSeccion(QWidget* contenido, QWidget* parent = nullptr);
    QWidget* contenido() const { return contenido_; }
    void colocar();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* contenido_;
};

class ColumnaResaltable final : public QWidget, public DestinoDeArrastre {
    Q_OBJECT

public:
    ColumnaResaltable(TableroDeEscritorio& tablero, ColumnaDeMiTablero columna, QColor color, QWidget* contenido,
                      QWidget* parent = nullptr);
    ~ColumnaResaltable() override;

    const ColumnaDeMiTablero& columna() const { return columna_; }
    bool resaltada() const { return resaltada_; }
    // The border's opacity now (0 … 1).
    double opacidadDelBorde() const { return opacidad_; }
    ScrollDeSeccion* scroll() const { return scroll_; }

    // DestinoDeArrastre
    QWidget* widgetDeDestino() const override { return const_cast<ColumnaResaltable*>(this); }
    bool aceptaArrastre(const CargaDeArrastre& carga) const override;
    void arrastreSobre(const CargaDeArrastre& carga, QPoint local) override;
    void arrastreFuera(const CargaDeArrastre& carga) override;
    void soltarArrastre(const CargaDeArrastre& carga, QPoint local) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void resaltar(bool si);

    TableroDeEscritorio& tablero_;
    ColumnaDeMiTablero columna_;
    QColor color_;
    ScrollDeSeccion* scroll_;
    QWidget* borde_;
    QVariantAnimation* fundido_;
    bool resaltada_ = false;
    double opacidad_ = 0;
};

}  // namespace tolvan
