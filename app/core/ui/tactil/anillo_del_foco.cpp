/*
 * Keeps one ring widget around the control that holds the keyboard focus. A single follower hears
 * two things, the application's focus changes and the switch between keyboard and pointer use, and
 * filters the events of the focused control to notice when it moves, resizes, shows or hides. Each
 * of these ends in actualizar(), which decides afresh whether the ring shows and where.
 */
#include "core/ui/tactil/anillo_del_foco.h"

#include "core/ui/tactil/ayudas_de_puntero.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace tolvan {
namespace {

// The ring lies this far outside the control's box.
constexpr int kHolgura = 2;

// Returned by reference so that starting can set the pointer and the destructor can clear it,
// which allows a new start afterwards.
AnilloDelFoco*& instancia() {
    static AnilloDelFoco* seguidor = nullptr;
    return seguidor;
}

// The ring itself: a 2-pixel border in the accent colour that lets pointers through.
class Anillo final : public QWidget {
public:
    explicit Anillo(QWidget* ventana) : QWidget(ventana) {
        setObjectName(QStringLiteral("anillo-del-foco"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // Guarded because the control can be destroyed before the ring; painting then takes its
    // colours from the ring itself.
    QPointer<QWidget> control;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(QPen(TolvanColorsX::colors(control ? control.data() : this).acento, 2));
        pintor.setBrush(Qt::NoBrush);
        // One pixel inwards, the 2-pixel stroke fills exactly the outer 2 pixels, the same width
        // as kHolgura, so it stays off the control.
        const QRectF caja = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Round controls (pills, chips, icon buttons) get a round ring; larger ones a soft
        // corner.
        const double radio = caja.height() <= 52 ? caja.height() / 2 : 12;
        // A ring 104 × 44 leaves a box of 102 × 42 and a radius of 21. The limit of half the
        // shorter side matters for narrow boxes.
        const double r = std::min(radio, std::min(caja.width(), caja.height()) / 2);
        pintor.drawRoundedRect(caja, r, r);
    }
};

}  // namespace

void AnilloDelFoco::seguirAlFoco() {
    if (instancia() || !qApp) return;
    instancia() = new AnilloDelFoco();
}

AnilloDelFoco* AnilloDelFoco::actual() { return instancia(); }

AnilloDelFoco::AnilloDelFoco() : QObject(qApp) {
    FocoDeTeclado::suscribir();
    // The new value is ignored because actualizar() reads the current one itself.
    FocoDeTeclado::conTeclado().alCambiar(this, [this](bool) { actualizar(); });
    // The new focus is null when no widget holds it; seguir() then stops watching and the ring
    // hides.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) { seguir(ahora); });
}

AnilloDelFoco::~AnilloDelFoco() {
    // The window owns the ring and may have destroyed it already; the guarded pointer is then null
    // and the delete does nothing.
    delete anillo_.data();
    // Deleted with the application, after it is gone: nothing is left to listen to.
    if (QCoreApplication::instance()) FocoDeTeclado::desuscribir();
    if (instancia() == this) instancia() = nullptr;
}

// rodeado_ goes on tracking the focus while the ring is hidden, so the ring's own visibility
// decides the answer.
QWidget* AnilloDelFoco::rodeado() const { return anillo_ && anillo_->isVisible() ? rodeado_.data() : nullptr; }

bool AnilloDelFoco::loRodea(const QWidget* control) {
    if (!control || control->isWindow() || !(control->focusPolicy() & Qt::TabFocus)) return false;
    // Text fields draw their own focused border.
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
        qobject_cast<const QTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QMenu*>(control))
        return false;
    // A control with a ring of its own (AnilloDeFoco) keeps that one.
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        // Looks among the direct children of the control and of each ancestor below the window, so
        // a ring held by a containing widget counts too.
        if (w->findChild<QWidget*>(QStringLiteral("anillo-de-foco"), Qt::FindDirectChildrenOnly)) return false;
    }
    return true;
}

void AnilloDelFoco::seguir(QWidget* control) {
    // The filter moves along with the focus, so only the current control is watched.
    if (rodeado_ != control) {
        if (rodeado_) rodeado_->removeEventFilter(this);
        rodeado_ = control;
        if (rodeado_) rodeado_->installEventFilter(this);
    }
    actualizar();
}

void AnilloDelFoco::actualizar() {
    QWidget* control = rodeado_.data();
    const bool ver = control && control->isVisible() && FocoDeTeclado::conTeclado().valor() && loRodea(control);
    if (!ver) {
        if (anillo_) anillo_->hide();
        return;
    }
    QWidget* ventana = control->window();
    // A child widget is drawn only inside its own window, so focus in another window needs a new
    // ring there.
    if (!anillo_ || anillo_->parentWidget() != ventana) {
        delete anillo_.data();
        anillo_ = new Anillo(ventana);
    }
    static_cast<Anillo*>(anillo_.data())->control = control;
    const QRect caja(control->mapTo(ventana, QPoint(0, 0)), control->size());
    // A control at (10, 10) of 100 × 40 gets a ring at (8, 8) of 104 × 44. At the window's edge
    // the part outside is cut off.
    anillo_->setGeometry(caja.adjusted(-kHolgura, -kHolgura, kHolgura, kHolgura).intersected(ventana->rect()));
    anillo_->show();
    // Raised each time so that siblings created later do not cover it.
    anillo_->raise();
    anillo_->update();
}

bool AnilloDelFoco::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == rodeado_) {
        switch (evento->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                actualizar();
                break;
            default:
                break;
        }
    }
    // Events are only observed; returning false lets the control handle them as usual.
    return false;
}

}  // namespace tolvan
