/*
 * Covers a window while an on-demand part loads, then builds the part's view inside itself and
 * steps back. `iniciar` creates the loader, which calls `construir` when the part is ready; that
 * may happen during `iniciar` itself or much later. `cancelar` and the derived fronts' answers
 * both end in `terminar`, whose flag lets a front finish once.
 */
#include "features/workspace/presentation/widgets/dialogs/frente_de_parte.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/animaciones.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

FrenteDeParte::FrenteDeParte(BibliotecaDiferida& biblioteca, QString nombreDeVista, QString clave, QWidget* ventana)
    : QWidget(ventana), biblioteca_(biblioteca), nombreDeVista_(std::move(nombreDeVista)), clave_(std::move(clave)) {
    setObjectName(clave_);
    setFocusPolicy(Qt::StrongFocus);
    if (ventana) {
        setGeometry(ventana->rect());
        // Watches the window so that eventFilter can keep this front at its size.
        ventana->installEventFilter(this);
    }
}

FrenteDeParte::~FrenteDeParte() = default;

void FrenteDeParte::iniciar() {
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    QPointer<FrenteDeParte> yo(this);
    // The loader may call back at once, before cerrar_ exists, which is why `construir` tests that
    // pointer and the end of this method looks at vista_.
    carga_ = new CargaDiferida(
        biblioteca_, [yo](QWidget* parent) -> QWidget* { return yo ? yo->construir(parent) : nullptr; }, {}, this);
    carga_->setObjectName(clave_ + QStringLiteral("-carga"));
    capa->addWidget(carga_);

    cerrar_ = new QToolButton(this);
    cerrar_->setObjectName(clave_ + QStringLiteral("-cerrar"));
    cerrar_->setIcon(icono("close", RanuraDeColor::texto, cerrar_));
    cerrar_->setIconSize(QSize(20, 20));
    cerrar_->setToolTip(QStringLiteral("Cancelar"));
    cerrar_->setAccessibleName(QStringLiteral("Cancelar"));
    cerrar_->setFixedSize(44, 44);
    cerrar_->setCursor(Qt::PointingHandCursor);
    cerrar_->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,20); color: white; border: none;"
                       " border-radius: 22px; font-size: 20px; }"));
    cerrar_->move(12, 12);
    connect(cerrar_, &QToolButton::clicked, this, &FrenteDeParte::cancelar);
    // Already loaded: the view is there now, and the close button is not needed.
    if (vista_) cerrar_->hide();
}

QWidget* FrenteDeParte::construir(QWidget* parent) {
    QWidget* vista = registroDeVistas().crear(nombreDeVista_, parent);
    if (!vista) return nullptr;  // CargaDiferida shows an empty view; the close button stays
    vista_ = vista;
    // The part keeps its own copy of the program's switches: hand it the current ones.
    vista->setProperty("animaciones", animacionesActivas());
    // vista_ is already set here, so an answer given while connecting finds the front in its
    // loaded state. `terminar` defers the deletion, which keeps `vista` valid for the lines below.
    conectar(vista);
    if (cerrar_) cerrar_->hide();
    vista->setFocus(Qt::OtherFocusReason);
    return vista;
}

void FrenteDeParte::cancelar() {
    if (terminado_) return;
    // The empty result goes out before the front is marked as answered, so listeners still see
    // respondido() as false.
    avisarCancelado();
    terminar();
}

void FrenteDeParte::terminar() {
    if (terminado_) return;
    terminado_ = true;
    hide();
    // Deferred because this can run inside a signal of the view, which is a descendant of this
    // widget and must outlive its own emission.
    deleteLater();
}

bool FrenteDeParte::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void FrenteDeParte::keyPressEvent(QKeyEvent* evento) {
    // Once the view exists, Escape falls through to the default handling.
    if (evento->key() == Qt::Key_Escape && !vista_) {
        cancelar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void FrenteDeParte::paintEvent(QPaintEvent*) {
    // The screens paint their own backdrop; this one only shows while the part loads.
    if (vista_) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0xE0));
}

void FrenteDeParte::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Keeps the close button above the loader, which fills the whole front.
    if (cerrar_) cerrar_->raise();
}

}  // namespace tolvan
