#pragma once

// The voice-note player inside a bubble, painted as one part of the bubble's column: the
// author's face with a microphone badge (or a music note for an audio file), the play/pause
// button (or the loading spinner, or the send control), the waveform with its thumb and the
// time label. It plays nothing itself: the feed's playback snapshot (NotasDelFeed) says at
// paint time which note plays, where, and where a drag is; the taps go out as zones.
//
// NotasDelFeed also runs the waveform's drag: while a finger drags across a note, the note
// shows the dragged position and seeks at most once per 120 ms, then once more on release;
// and the play/pause button's morph: when a note starts or stops playing, its icon turns
// from the play triangle into the two pause bars (or back) over 220 ms, eased in and out,
// at once when animations are off.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#ifndef Q_MOC_RUN
#include "core/clock.h"
#endif

#include <array>
#include <optional>

namespace tolvan {

// What the player shows of one note at a time.
struct EstadoDeNota {
    bool reproduciendo = false;
    bool cargando = false;
    double progreso = 0;  // played fraction (of the playing or paused note)
    int segundos = 0;     // position of the playing note
    std::optional<double> arrastre;
    // The play/pause icon: 0 the play triangle, 1 the pause bars, between them the morph.
    double morfo = 0;
    bool operator==(const EstadoDeNota&) const = default;
};

struct NotaDeVoz {
    static constexpr double kLado = 44;
    static constexpr double kAltoDeOnda = 26;
    static constexpr int kBarras = 25;
    static constexpr int kLimiteMs = 120;
    static constexpr int kMorfoMs = 220;
    static constexpr int kCuadroMs = 16;

    // The tap zones' actions (their datum is empty); the waveform's zone is dragged too.
    static QString accionReproducir() { return QStringLiteral("nota-reproducir"); }
    static QString accionPausar() { return QStringLiteral("nota-pausar"); }
    static QString accionOnda() { return QStringLiteral("onda-de-voz"); }
    // Over the footer laid on the waveform: a tap there means nothing.
    static QString accionPie() { return QStringLiteral("nota-pie"); }
    // The play/pause button's spoken label.
    static QString etiquetaDelBoton(bool reproduciendo) {
        return reproduciendo ? QStringLiteral("Pausar") : QStringLiteral("Reproducir");
    }

    // Bar heights as fractions of the waveform's height, left to right.
    static const std::array<double, kBarras>& alturas();
    // Minutes ":" seconds, two digits each.
    static QString duracion(int segundos);
    // The time label: the position while playing, the paused position when some was played,
    // else the whole length; a drag shows the dragged position.
    static QString etiqueta(const EstadoDeNota& e, int duracion);
    // The fraction of x across a width (0 when the width is not positive).
    static double fraccion(double x, double ancho);

    struct Barra {
        QRectF rect;
        double mezcla = 0;  // 0: unplayed colour, 1: played colour
    };
    // The bars of a waveform W wide and `kAltoDeOnda` tall showing the fraction (held in
    // place: a frame of a playing note asks for them twice and allocates nothing).
    static std::array<Barra, kBarras> barras(double ancho, double fraccion);
    // The thumb's centre x and radius.
    static std::pair<double, double> pulgar(double ancho, double fraccion, bool arrastrando);
    // What shows something else in a waveform zone `ancho` wide (in the zone's coordinates)
    // once a note's state went from `antes` to `ahora`: in the bars' band, the bars whose
    // colour changed and the thumb where it was and where it is; under it, the time label's
    // row when its text may have changed. Apart, so that a new second does not repaint the
    // bars between the thumb and the time. Each empty when none of it changed.
    struct Cambio {
        QRectF onda;
        QRectF etiqueta;
        bool vacio() const { return onda.isEmpty() && etiqueta.isEmpty(); }
    };
    static Cambio cambioEnLaOnda(double ancho, const EstadoDeNota& antes, const EstadoDeNota& ahora);
    // The play/pause icon at a morph value, `lado` px square at the origin: two four-corner
    // shapes, the play triangle's left and right halves at 0 and the two pause bars at 1,
    // each corner moving in a straight line between them.
    static std::array<QPolygonF, 2> formaDelBoton(double morfo, double lado);
    // The morph value after `ms` of a morph that started at the linear value `desde` towards
    // pause or play (eased in and out; 0..1).
    static double lineal(double desde, bool haciaPausa, int64_t ms);
    static double suavizado(double lineal);

    struct Entrada {
        QString id;
        bool propio = false;
        bool archivo = false;  // an audio file: a music note instead of the face
        QString autor;
        std::optional<QString> fotoDelAutor;
        int duracion = 10;
        double ancho = 300;
        // A send control in the button's place (an own note still being sent).
        std::optional<Parte> control;
        // The footer laid over the waveform's bottom right; none for an audio file.
        std::optional<Parte> pie;
        const class NotasDelFeed* notas = nullptr;
        const TolvanColors& colores;
        QFont base;
    };
    static Parte parte(const Entrada& e);
};

// The playback snapshot of the open chat's notes, as the feed paints them, and the drag of a
// waveform. The main screen fills the snapshot from the controller; the feed reports presses,
// moves and releases on a waveform zone.
class NotasDelFeed : public QObject {
    Q_OBJECT
public:
    explicit NotasDelFeed(Clock& reloj = Clock::system(), QObject* parent = nullptr);
    // Drops the running drag throttle and morphs; later ones run on that clock.
    void setReloj(Clock& reloj);

    EstadoDeNota de(const QString& id) const;
    // The playing and loading note, the paused note and its fraction, and the position.
    struct Reproduccion {
        std::optional<QString> sonando;
        std::optional<QString> cargando;
        std::optional<QString> enPausa;
        double fraccionEnPausa = 0;
        double progreso = 0;
        int segundos = 0;
        bool operator==(const Reproduccion&) const = default;
    };
    void fijar(const Reproduccion& r);
    const Reproduccion& reproduccion() const { return reproduccion_; }

    // The feed's side of a waveform zone: x in the zone's own coordinates and its width.
    void presionar(const QString& id, double x, double ancho);
    void mover(double x);
    void soltar(double x);
    // A drag that went away without a release (the view was hidden): no seek.
    void cancelar();
    bool arrastrando() const { return arrastre_.has_value(); }
    // The notes whose play/pause icon is morphing now.
    QStringList enMorfo() const { return morfos_.keys(); }

Q_SIGNALS:
    // The rows of these notes need painting again.
    void cambio(const QStringList& ids);
    // Only the play/pause buttons of these notes need painting again (a frame of the morph).
    void cambioDelBoton(const QStringList& ids);
    // Only the waveform and time of the playing note need painting again: it played on.
    void avance(const QString& id);
    // Seek that note to a fraction of its length.
    void saltarA(const QString& id, double fraccion);

private:
    void empezar(double f);
    void moverA(double f);
    void saltarConLimite(double f);
    // The icon's linear morph value of a note now (before easing).
    double linealDe(const QString& id, bool reproduciendo) const;
    void seguirMorfos(const Reproduccion& antes);
    void cuadroDeMorfo();

    Clock* reloj_;
    Reproduccion reproduccion_;
    // The pressed waveform: the note, its width, where the press was and whether it moved.
    QString id_;
    double ancho_ = 0;
    double xInicial_ = 0;
    bool presionado_ = false;
    std::optional<double> arrastre_;
    std::optional<double> pendiente_;
    Timer limitador_;
    // The running morphs: the linear value each started from, its direction and when.
    struct Morfo {
        double desde = 0;
        bool haciaPausa = true;
        int64_t inicioMs = 0;
    };
    QHash<QString, Morfo> morfos_;
    Timer cuadros_;
};

}  // namespace tolvan
