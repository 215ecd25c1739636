/*
 * Paints and assembles the chips and badges of one task. The container picks one of two layouts
 * when built: a location line with the badges beneath, or a state chip and an optional label chip
 * with the badges in the same row. The line or the state chip passes its tap on as `onChange`, and
 * nothing here changes the task. The container has no setters, so a changed task needs a new one.
 */
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"

#include "features/workspace/presentation/widgets/tableros/estado_y_columna.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

#include <cmath>

namespace tolvan {

namespace {

// A badge painted by one of the card's painters, as a widget of its own size.
class InsigniaDeTarea : public QWidget {
public:
    enum class Tipo { pregunta, importante };
    InsigniaDeTarea(Tipo tipo, bool respondida, QWidget* parent)
        : QWidget(parent), tipo_(tipo), respondida_(respondida) {
        fuente_ = font();
        fuente_.setPixelSize(11);
        fuente_.setWeight(QFont::Bold);
        const QString texto = tipo == Tipo::pregunta ? textoDePregunta(respondida) : QStringLiteral("Importante");
        setObjectName(tipo == Tipo::pregunta ? QStringLiteral("insignia-pregunta")
                                             : QStringLiteral("insignia-importante"));
        setAccessibleName(texto);
        // The question badge adds a fixed 6 + 14 + 4 + 8 = 32 to its text and rounds up so the
        // text is not cut: a text 50.3 wide gives 83.
        const double ancho = tipo == Tipo::importante
                                 ? anchoDeInsigniaDeImportante(fuente_)
                                 : std::ceil(6 + 14 + 4 + QFontMetricsF(fuente_).horizontalAdvance(texto) + 8);
        setFixedSize(int(ancho), 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvanColors c = TolvanColorsX::colors(this);
        if (tipo_ == Tipo::pregunta)
            pintarInsigniaDePregunta(p, rect(), respondida_, false, fuente_, c);
        else
            pintarInsigniaDeImportante(p, rect(), fuente_, c);
    }

private:
    Tipo tipo_;
    bool respondida_;
    QFont fuente_;
};

}  // namespace

MilestoneStateChip::MilestoneStateChip(MilestoneState estado, bool conAccion, bool compacta, QWidget* parent)
    : QAbstractButton(parent), estado_(std::move(estado)), conAccion_(conAccion), compacta_(compacta) {
    setObjectName(QStringLiteral("chip-de-estado"));
    setText(estado_.text);
    setFocusPolicy(conAccion_ ? Qt::StrongFocus : Qt::NoFocus);
    setEnabled(true);
    // A read-only chip lets the mouse through and takes no focus, so a click on it reaches the
    // widget that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !conAccion_);
    if (conAccion_) setCursor(Qt::PointingHandCursor);
    setAccessibleName(conAccion_ ? QStringLiteral("Estado: ") + estado_.text + QStringLiteral(". Cambiar")
                                 : estado_.text);
}

QSize MilestoneStateChip::sizeHint() const {
    // paintEvent repeats this width and must stay in step with it. An action adds 18 for the arrow
    // and makes the widget 44 high, though the chip drawn inside is still 22 or 26: a chip 70.4
    // wide gives 89 by 44.
    const double ancho = anchoDeChipDeEstado(estado_, compacta_, font()) + (conAccion_ ? 18 : 0);
    return {int(std::ceil(ancho)), conAccion_ ? 44 : (compacta_ ? 22 : 26)};
}

void MilestoneStateChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(this);
    const double alto = compacta_ ? 22 : 26;
    const double ancho = anchoDeChipDeEstado(estado_, compacta_, font()) + (conAccion_ ? 18 : 0);
    // Centred in height: 26 in a widget 44 high starts at 9. A wider widget leaves the rest empty
    // at the right, and a narrower one shrinks the chip.
    const QRectF chip(0, (height() - alto) / 2, std::min<double>(width(), ancho), alto);
    pintarChipDeEstado(p, chip, estado_, compacta_, font(), c);
    if (conAccion_)
        pintarGlifoDeTablero(p, GlifoDeTablero::flechaAbajo, QRectF(chip.right() - 22, chip.center().y() - 7, 14, 14),
                             c.textoSecundario);
    if (hasFocus()) {
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        // The ring's radius grows by the same 2 as its box, 13 to 15 on a chip 26 high, so both
        // curves run parallel.
        p.drawRoundedRect(chip.adjusted(-2, -2, 2, 2), alto / 2 + 2, alto / 2 + 2);
    }
}

MilestoneStateChips::MilestoneStateChips(Datos datos, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chips-de-estado"));
    const TolvanColors c = TolvanColorsX::colors(this);
    QHBoxLayout* fila = nullptr;
    // `estado_` and `columna_` stay null in this branch and `linea_` in the other, so callers must
    // check the pointer they ask for.
    if (datos.ubicacion) {
        // The location line, then the badges under it.
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        linea_ = new LineaDeEstados(*datos.ubicacion, datos.conAccion, this);
        connect(linea_, &LineaDeEstados::alTocar, this, &MilestoneStateChips::onChange);
        v->addWidget(linea_);
        fila = new QHBoxLayout;
        fila->setSpacing(6);
        v->addLayout(fila);
    } else {
        fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(6);
        estado_ = new MilestoneStateChip(MilestoneState::base(c, datos.workflow), datos.conAccion, datos.compact, this);
        connect(estado_, &QAbstractButton::clicked, this, &MilestoneStateChips::onChange);
        fila->addWidget(estado_);
    }
    if (const auto columna = datos.ubicacion
                                 ? std::optional<MilestoneState>()
                                 : MilestoneState::columnOf(c, datos.labelId, datos.workflow, datos.labels)) {
        columna_ = new MilestoneStateChip(*columna, false, datos.compact, this);
        // Replaces the name given by the chip's constructor, so that a search by name tells both
        // chips apart.
        columna_->setObjectName(QStringLiteral("chip-de-columna"));
        fila->addWidget(columna_);
    }
    if (datos.showQuestion) {
        pregunta_ = new InsigniaDeTarea(InsigniaDeTarea::Tipo::pregunta, datos.answered, this);
        fila->addWidget(pregunta_);
    }
    // `showImportant` alone shows nothing for a task that is not important.
    if (datos.showImportant && datos.importante) {
        importante_ = new InsigniaDeTarea(InsigniaDeTarea::Tipo::importante, false, this);
        fila->addWidget(importante_);
    }
    // Takes the spare width, so chips and badges stay together at the left.
    fila->addStretch(1);
}

}  // namespace tolvan
