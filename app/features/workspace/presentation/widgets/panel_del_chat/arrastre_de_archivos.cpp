/*
 * Takes over drags of local files above one screen by filtering the whole application's events, so
 * it sees a drag before the widget under the pointer does. An enter or move that carries files is
 * accepted and sets arrastrando_; a drop clears it and then emits the paths. A leave is settled
 * only on the next turn of the event loop, through saliendo_, which a following enter or move with
 * files takes back.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/arrastre_de_archivos.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace tolvan {

ArrastreDeArchivos::ArrastreDeArchivos(QWidget* pantalla) : QObject(pantalla), pantalla_(pantalla) {
    pantalla->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

ArrastreDeArchivos::~ArrastreDeArchivos() {
    if (qApp) qApp->removeEventFilter(this);
}

QStringList ArrastreDeArchivos::archivosDe(const QMimeData* datos) {
    QStringList rutas;
    if (!datos || !datos->hasUrls()) return rutas;
    for (const QUrl& url : datos->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) rutas << url.toLocalFile();
    }
    return rutas;
}

void ArrastreDeArchivos::setArrastrando(bool arrastrando) {
    // Moves arrive in a stream while the pointer travels, so an unchanged value returns here and
    // the signal marks real changes only.
    if (arrastrando == arrastrando_) return;
    arrastrando_ = arrastrando;
    Q_EMIT arrastrandoCambio(arrastrando);
}

bool ArrastreDeArchivos::eventFilter(QObject* objeto, QEvent* event) {
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::DragEnter && tipo != QEvent::DragMove && tipo != QEvent::DragLeave && tipo != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (!pantalla_ || !widget || (widget != pantalla_ && !pantalla_->isAncestorOf(widget))) return false;
    if (tipo == QEvent::DragLeave) {
        // Moving from one child to another sends a leave and then an enter in the same turn:
        // the drag is over only when no enter follows.
        saliendo_ = true;
        QTimer::singleShot(0, this, [this] {
            if (saliendo_) setArrastrando(false);
            saliendo_ = false;
        });
        return false;
    }
    // Enter, move and drop events all derive from QDropEvent, so one cast serves the three; a
    // leave event does not, and must have returned before this line.
    auto* soltar = static_cast<QDropEvent*>(event);
    const QStringList rutas = archivosDe(soltar->mimeData());
    if (rutas.isEmpty()) return false;
    if (tipo == QEvent::Drop) {
        soltar->acceptProposedAction();
        setArrastrando(false);
        Q_EMIT soltados(rutas);
        return true;
    }
    saliendo_ = false;
    soltar->acceptProposedAction();
    setArrastrando(true);
    return true;
}

}  // namespace tolvan
