#pragma once

// `TaskCard`: the one card of a task on every board, painted (no widget per card). Its
// layout is a pure function of the card's data, its width and its fonts (computed once per
// snapshot and width, and cached by the column); painting takes that layout, the theme's
// colours and the pictures already decoded. Also the small parts it is made of (progress
// bar, question and importance badges, avatars), the state chip and the coloured column
// header (`TaskColumnHeader`).

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace tolvan {

// The fonts of a card, made from the widget's font.
struct FuentesDeTarjeta {
    QFont titulo;              // 14, semi-bold
    QFont notas;               // 12.5
    QFont meta;                // 12
    QFont insignia;            // 11, bold
    QFont equipo;              // 11.5, semi-bold
    QFont estadoDeUbicacion;   // 12, bold: the location line's state
    QFont columnaDeUbicacion;  // 11.5: its column
    // The average advance of a character of the title and of the description, for the
    // cheap estimate of how many lines a text takes.
    double medioTitulo = 7;
    double medioNotas = 6;
    double anchoImportante = 94;  // the "Importante" badge

    static FuentesDeTarjeta de(const QFont& base);
};

// A run of a line: a web address or the text between them, ready to draw at its offset.
struct TramoDeLinea {
    QStaticText texto;
    double x = 0;
    bool enlace = false;
};

// One line of laid-out text: what it shows and its box (and, laid out, the text ready to
// draw again without shaping it; a description's line with web addresses, as runs).
struct LineaDeTarjeta {
    QString texto;
    QRectF caja;
    QStaticText preparada;
    std::vector<TramoDeLinea> tramos;
};

struct DisposicionDeTarjeta {
    static constexpr double kMinimo = 44;
    static constexpr double kRelleno = 12;
    static constexpr double kAltoDePortada = 112;
    static constexpr double kRadio = 12;
    static constexpr double kAltoDeChip = 22;
    static constexpr double kLadoDeAvatar = 22;
    static constexpr double kPasoDeAvatar = kLadoDeAvatar * 0.8;
    static constexpr double kAltoDeNota = 22;

    double ancho = 0;
    double alto = kMinimo;  // the whole card, with the state chip under it when it has one
    double altoDeTarjeta = kMinimo;
    std::optional<QRectF> portada;
    std::optional<QRectF> contadorDeFotos;  // only with two photos or more
    std::vector<LineaDeTarjeta> titulo;
    std::optional<QRectF> pregunta;    // compact question badge
    std::optional<QRectF> importante;  // "Importante" badge
    std::vector<LineaDeTarjeta> notas;
    // The location line in two rows: the state's icon and name, and the column under it
    // (indented to the name) when the place has a column text.
    std::optional<QRectF> ubicacion;
    std::optional<QRectF> iconoDeUbicacion;
    std::optional<QRectF> estadoDeUbicacion;
    std::optional<QRectF> columnaDeUbicacion;
    std::optional<QRectF> equipo;  // "Desde" pill
    std::optional<QRectF> meta;    // chat name and due date row
    std::optional<QRectF> chatEnMeta;
    std::optional<QRectF> fechaEnMeta;
    std::optional<QRectF> pie;  // creator, progress, assignees
    std::optional<QRectF> creador;
    std::optional<QRectF> barra;
    std::optional<QRectF> iconoDeSubtareas;
    std::optional<QRectF> avance;  // the progress label
    std::optional<QRectF> responsables;
    int responsablesVisibles = 0;
    int responsablesDeMas = 0;
    std::optional<QRectF> chip;  // the state chip, under the card
    std::optional<QRectF> nota;  // the group board's column, at the foot
    // The short texts, elided to their boxes and ready to draw.
    QStaticText textoDeChat;
    QStaticText textoDeFecha;
    QStaticText textoDeAvance;
    QStaticText textoDeEquipo;
    QStaticText textoDeEstadoDeUbicacion;
    QStaticText textoDeColumnaDeUbicacion;
};

// Lays out the card in a box `ancho` wide, starting at (0, 0); `conChip` adds the compact
// state chip under it (cards of label columns).
DisposicionDeTarjeta disponerTarjeta(const TaskCardData& datos, double ancho, const FuentesDeTarjeta& fuentes,
                                     bool conChip = false);

// An estimate of the height disponerTarjeta gives, without shaping any text (for the cards
// out of view): a title or a description takes one line when its length at the font's
// average advance fits, else two. The column corrects it once the card is laid out.
double altoDeTarjeta(const TaskCardData& datos, double ancho, const FuentesDeTarjeta& fuentes, bool conChip = false);

// The pictures a card shows that are already decoded: the cover, and people's photos by
// address. Nothing painted waits: what is missing shows its fallback.
struct FotosDeTarjeta {
    std::function<std::optional<QImage>(const AdjuntoDeImagen&)> portada;
    std::function<bool(const AdjuntoDeImagen&)> portadaRota;
    std::function<std::optional<QImage>(const QString&)> foto;
};

struct EstadoDePintura {
    bool sobrevolada = false;
    bool presionada = false;
    bool ocupada = false;                // busy: drawn at 0.6
    double opacidad = 1;                 // the dragged card's place shows it at 0.25
    std::optional<MilestoneState> chip;  // the state chip's state
    double anilloDeMovida = 0;           // opacity of the moved pulse's ring
};

// Paints the card laid out by `d` with its top-left corner at `origen`.
void pintarTarjeta(QPainter& p, QPointF origen, const TaskCardData& datos, const DisposicionDeTarjeta& d,
                   const FuentesDeTarjeta& fuentes, const TolvanColors& c, const FotosDeTarjeta& fotos,
                   const EstadoDePintura& estado = {});

// A rounded box filled (and outlined, `borde`, one pixel inside it) as a rounded rectangle is,
// fast at any height: its corners come from small cached pictures and the rest is plain
// fills (tall antialiased shapes are slow to fill). `soloArriba`: square bottom corners.
void pintarMarcoRedondeado(QPainter& p, const QRectF& caja, double radio, const QColor& relleno,
                           const std::optional<QColor>& borde = std::nullopt, bool soloArriba = false);

// The small parts, each painted into its box.
// `TaskProgressBar`: rounded, the value clamped to 0..1, accent on the divider colour.
void pintarBarraDeAvance(QPainter& p, const QRectF& caja, double valor, const TolvanColors& c);
// Its accessibility label: "Avance <N> por ciento" (the unclamped value × 100, rounded).
QString etiquetaDeAvance(double valor);
// `TaskQuestionBadge`: "Pregunta" or "Respondida" (compact: the icon only).
QString textoDePregunta(bool answered);
void pintarInsigniaDePregunta(QPainter& p, const QRectF& caja, bool answered, bool compacta, const QFont& fuente,
                              const TolvanColors& c);
// `TaskPriorityBadge`: "Importante".
void pintarInsigniaDeImportante(QPainter& p, const QRectF& caja, const QFont& fuente, const TolvanColors& c);
double anchoDeInsigniaDeImportante(const QFont& fuente);
// An avatar: the photo when given, else the name's initials on the fallback gradient.
void pintarAvatar(QPainter& p, const QRectF& caja, const QString& nombre, const std::optional<QImage>& foto,
                  const TolvanColors& c);
// The note of the task's column on its group's board: a small square and one line of
// secondary text, cut with an ellipsis, across the box.
void pintarNotaDelEquipo(QPainter& p, const QRectF& caja, const QString& texto, const QFont& fuente,
                         const TolvanColors& c);
// "Responsables: " and the names joined by ", ".
QString etiquetaDeResponsables(const std::vector<TaskCardPerson>& personas);
// `MilestoneStateChip`: a pill in the state's colour with its icon (or a dot) and text.
void pintarChipDeEstado(QPainter& p, const QRectF& caja, const MilestoneState& estado, bool compacta,
                        const QFont& fuente, const TolvanColors& c);
double anchoDeChipDeEstado(const MilestoneState& estado, bool compacta, const QFont& fuente);

// What a screen reader says of a card: the title, then its marks, its place, due date,
// progress and people.
QString descripcionDeTarjeta(const TaskCardData& datos);

class PulsacionLarga;
class TaskMovedPulse;

// `TaskCard` as a widget of its own, for the places that show one card (boards paint theirs
// without a widget each): the card of `data`, a button when it can be tapped, `busy` at 0.6,
// and with `taskId` the moved pulse when it is built right after its task moved.
class TaskCard : public QWidget {
    Q_OBJECT

public:
    struct Opciones {
        bool tappable = true;  // onTap given: announced as a button
        bool busy = false;
        std::optional<QString> taskId;
    };

    explicit TaskCard(TaskCardData data, Opciones opciones, QWidget* parent = nullptr);
    ~TaskCard() override;

    const TaskCardData& data() const { return data_; }
    void setData(TaskCardData data);
    void setBusy(bool busy);
    bool pulsando() const;
    bool tappable() const { return opciones_.tappable; }
    const std::optional<QString>& taskId() const { return opciones_.taskId; }
    // A tap, as the pointer, the keys and assistive tools do it.
    void tocar() {
        if (opciones_.tappable) Q_EMIT onTap();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void onTap();
    void onLongPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TaskCardData data_;
    Opciones opciones_;
    FuentesDeTarjeta fuentes_;
    DisposicionDeTarjeta disposicion_;
    // The layout the last height question made, kept for the resize to that width that
    // usually follows (laying a card out shapes its text: the costly part of a new card).
    mutable std::optional<DisposicionDeTarjeta> medida_;
    PulsacionLarga* pulsacion_;
    std::unique_ptr<TaskMovedPulse> pulso_;
    bool sobre_ = false;
    bool presionada_ = false;
};

}  // namespace tolvan
