#pragma once

// The geometry of the window frame drawn by the program: where the caption buttons sit,
// how far a view keeps clear of them, which points of the window drag it, and the press,
// move and double-click rules of the drag band. Pure rules; the frame's widgets apply them.

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

inline constexpr double kAnchoDeBotonDeVentana = 40;
inline constexpr double kAltoDeBotonDeVentana = 30;
inline constexpr double kAnchoDeControles = 3 * kAnchoDeBotonDeVentana;
// The drag band is 56 plus the top inset; 60 inside a MarcoIntegrado.
inline constexpr double kBandaSobreElMargen = 56;
inline constexpr double kBandaIntegrada = 60;
inline constexpr int64_t kDobleClicMs = 300;
inline constexpr double kDobleClicDistancia = 8;
inline constexpr double kUmbralDeFondo = 4;
inline constexpr double kUmbralDeTocable = 18;
inline constexpr double kAltoDelBordeSuperior = 4;
inline constexpr double kAnchoDeEsquina = 8;

// The caption controls: empty in full screen, else the top-right 120 × 30 of the window.
QRectF rectDeControles(bool pantallaCompleta, const QSizeF& ventana);
// The top inset the frame adds above its content: the controls' bottom, 0 when empty.
double margenSuperiorDelMarco(const QRectF& controles);
// The padding that keeps `caja` clear of `controles` (both in window coordinates): left or
// right only; none when they do not overlap or the controls are empty.
QMarginsF huecoParaControles(const QRectF& caja, const QRectF& controles);

// What a press at a point of the window may do to the window.
enum class ArrastreEnPunto {
    no,       // never moves the window
    fondo,    // background: a small move drags, double and right clicks act on the window
    tocable,  // a control with the hand cursor: only a larger move drags
};

// One view part under a point, frontmost first.
struct ParteBajoElPunto {
    enum class Tipo { otra, sinArrastre, integrado };
    Tipo tipo = Tipo::otra;
    // For sinArrastre: it blocks only at or below the top inset.
    bool soloDebajoDeLaFranja = false;
    // The cursor the part declares for the mouse, if any (a Qt::CursorShape).
    std::optional<int> cursor;
};

// The verdict for a point `distanciaAlBorde` pixels below the window's top edge.
ArrastreEnPunto arrastreEnPunto(const std::vector<ParteBajoElPunto>& camino, double distanciaAlBorde, double banda,
                                double margenSuperior);

// The press-and-move rules of the frame's pointer observer.
class SeguimientoDeArrastre {
public:
    enum class Boton { primario, secundario, otro };
    enum class Accion { nada, menuDeVentana, dobleClic };

    explicit SeguimientoDeArrastre(bool menuConClicDerecho = true) : menuConClicDerecho_(menuConClicDerecho) {}

    // A mouse press (only mouse pointers reach it) with the verdict of its point.
    Accion alPresionar(Boton boton, ArrastreEnPunto veredicto, int64_t ms, QPointF punto);
    // A move of the pressed pointer: true when it starts dragging the window.
    bool alMover(QPointF punto);
    // The press ended or was cancelled.
    void alSoltar() { pendiente_.reset(); }
    bool hayPresionPendiente() const { return pendiente_.has_value(); }

private:
    struct Presion {
        QPointF inicio;
        double umbral = 0;
    };
    struct Clic {
        int64_t ms = 0;
        QPointF punto;
    };
    bool menuConClicDerecho_;
    std::optional<Presion> pendiente_;
    std::optional<Clic> ultimoClicDeFondo_;
};

}  // namespace tolvan
