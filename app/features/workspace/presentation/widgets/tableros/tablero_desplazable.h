#pragma once

// `TableroDesplazable`: the one horizontal scroller of every desktop board. It scrolls its
// content (a row of columns) with its scroll bar, smoothly with the mouse wheel, directly
// with a trackpad, by 240 px with the arrow keys and by grabbing empty board space; fades at
// the edges tell that more columns lie beyond. While something is dragged inside it, the
// drag reports the pointer (`DesplazadorDeTablero::arrastrando`) and the board scrolls by
// itself near its left and right edges, and the column under the pointer (a
// `ScrollDeColumna`) near its top and bottom. The tickers run only during a drag or a smooth
// scroll, and every speed is scaled by the time since the last tick.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/presentation/widgets/tableros/zonas_del_tablero.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollBar;
class QVariantAnimation;

namespace tolvan {

class DesplazadorDeTablero;
class TableroDesplazable;

// `ScrollDeColumna`: the vertical scroller of one column's content. It registers with the
// board scroller around it, which may scroll it during a drag; a vertical wheel turn over
// it (Shift not held) scrolls it and never the board, even at the end of its range.
class ScrollDeColumna : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ScrollDeColumna(QWidget* parent = nullptr);
    ~ScrollDeColumna() override;

    double desplazamiento() const;
    double maximo() const;
    // `_mover`: scrolls by `dy`, clamped to the range; false when nothing moved.
    bool desplazarPor(double dy);
    bool puedeDesplazarse() const { return maximo() > 0; }

Q_SIGNALS:
    void desplazada();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void registrarse();

    QPointer<DesplazadorDeTablero> registrado_;
    double resto_ = 0;  // fractions of a pixel not yet scrolled
};

// The state of a `TableroDesplazable`: its offset, the smooth scroll, the auto-scroll of a
// drag and the columns registered under it.
class DesplazadorDeTablero : public QObject {
    Q_OBJECT

public:
    // `of`: the scroller of the nearest enclosing board, or null.
    static DesplazadorDeTablero* of(const QWidget* widget);

    double desplazamiento() const { return desplazamiento_; }
    double maximo() const;
    // The offset the smooth scroll is heading to; none when idle.
    std::optional<double> objetivoSuave() const { return objetivo_; }
    bool autoDesplazando() const { return tic_.isActive(); }

    // `arrastrando`: a drag's pointer at `global`; starts the auto-scroll when it does not
    // run. `soloHorizontal` (a column drag): no column is ever scrolled.
    void arrastrando(QPoint global, bool soloHorizontal = false);
    // `soltado`: the drag ended or was cancelled.
    void soltado();

    // `_desplazarPor`: smooth (at once with reduced motion); `_desplazarDirecto`: at once.
    void desplazarPor(double delta);
    void desplazarDirecto(double delta);
    void irA(double desplazamiento);

    // One auto-scroll tick and one smooth tick at `ahora` (ms); the tickers call them.
    void _alTic(int64_t ahora);
    void _alTicSuave(int64_t ahora);

    const std::vector<ScrollDeColumna*>& columnas() const { return columnas_; }
    void registrarColumna(ScrollDeColumna* columna);
    void quitarColumna(ScrollDeColumna* columna);

    const ZonaDeDesplazamiento& zonaHorizontal() const { return horizontal_; }
    const ZonaDeDesplazamiento& zonaVertical() const { return vertical_; }

Q_SIGNALS:
    void desplazado(double desplazamiento);
    // What lies under a still pointer moved (the board or a column scrolled during a drag):
    // the drag should look again; at most once per turn of the loop.
    void contenidoMovidoBajoElPuntero();

private:
    friend class TableroDesplazable;
    DesplazadorDeTablero(TableroDesplazable& tablero, Clock& reloj);
    void pararSuave();
    void avisarMovimiento();
    // `_columnaBajo`: the registered column under the pointer (48 px of slack above and below).
    ScrollDeColumna* columnaBajo(QPoint global) const;

    TableroDesplazable& tablero_;
    Clock& reloj_;
    double desplazamiento_ = 0;
    std::optional<double> objetivo_;
    std::optional<int64_t> ultimoTicSuave_;
    Timer ticSuave_;
    Timer tic_;
    int64_t ultimoTic_ = 0;
    std::optional<QPoint> posicion_;
    bool soloHorizontal_ = false;
    ZonaDeDesplazamiento horizontal_;
    ZonaDeDesplazamiento vertical_;
    std::vector<ScrollDeColumna*> columnas_;
    bool avisoPendiente_ = false;
};

class TableroDesplazable : public QWidget {
    Q_OBJECT

public:
    struct Opciones {
        QMargins relleno{16, 16, 16, 16};
        QString claveDelScroll;    // objectName of the scrolled area
        bool mostrarBarra = true;  // the scroll bar always shows
        Clock* reloj = nullptr;    // the system's when none
    };

    // `hijo`: the board's content; it keeps its own width and takes the height left.
    TableroDesplazable(QWidget* hijo, Opciones opciones, QWidget* parent = nullptr);
    ~TableroDesplazable() override;

    DesplazadorDeTablero& desplazador() { return *desplazador_; }
    QWidget* hijo() const { return hijo_; }
    QWidget* area() const { return area_; }
    QScrollBar* barra() const { return barra_; }
    // The opacity the edge fades head to: 1 with more than a pixel of content beyond.
    bool masALaIzquierda() const { return masIzquierda_; }
    bool masALaDerecha() const { return masDerecha_; }
    bool agarrando() const { return agarre_.has_value(); }
    double anchoDelContenido() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    friend class DesplazadorDeTablero;
    void colocar();
    // The content moved sideways by a change of offset: its pixels scroll (only the
    // uncovered strip is painted), or it is placed again when that cannot be.
    void desplazarContenido();
    // `area_->scroll(dx, 0)`, its pixels moved even under a widget floating over the board.
    void desplazarBajoLoQueFlota(int dx);
    void colocarBordes();
    void actualizarBordes();
    bool alAgarrar(QEvent* evento);

    QWidget* hijo_;
    Opciones opciones_;
    QWidget* area_;
    QScrollBar* barra_;
    QWidget* izquierda_;
    QWidget* derecha_;
    DesplazadorDeTablero* desplazador_;
    bool masIzquierda_ = false;
    bool masDerecha_ = false;
    struct Agarre {
        QPoint ultimo;
        int64_t ultimoMs = 0;
        double velocidad = 0;  // px/s, for the release
    };
    std::optional<Agarre> agarre_;
    bool colocando_ = false;
    int xDelHijo_ = 0;  // where the content sits in the area now
};

}  // namespace tolvan
