/*
 * Obtains video thumbnails through a view created by name from a part loaded on demand. The public
 * function drops empty requests and starts a coroutine that loads the part, creates the extractor
 * and tells it to begin. The extractor's class is unknown here, so it is driven by signal and slot
 * names resolved at run time, and a small receiver object turns its signal into calls to the
 * caller's function.
 */
#include "features/workspace/presentation/widgets/dialogs/cuadros_de_video.h"

#include "core/log.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorofuture.h>

#include <exception>

namespace tolvan {
namespace {

// Hands the part's pictures to the caller's function; lives as long as the part's view.
class ReceptorDeCuadros : public QObject {
    Q_OBJECT
public:
    ReceptorDeCuadros(std::function<void(QByteArray)> alLlegar, QObject* parent)
        : QObject(parent), alLlegar_(std::move(alLlegar)) {}

public Q_SLOTS:
    void alCuadro(const QByteArray& jpeg) {
        if (alLlegar_) alLlegar_(jpeg);
    }

private:
    std::function<void(QByteArray)> alLlegar_;
};

// The parameters are taken by value because the coroutine outlives the call that started it. A
// failed load is logged and ends the request without calling alLlegar.
QCoro::Task<void> sacar(QString ruta, int cuantos, int alto, QPointer<QObject> contexto,
                        std::function<void(QByteArray)> alLlegar) {
    try {
        QFuture<void> carga = bibReproductorDeVideo().cargar();
        co_await carga;
    } catch (const std::exception& e) {
        logLine("video", std::string("sin cuadros para la tira: ") + e.what());
        co_return;
    }
    // The caller may have been destroyed while the part was loading.
    if (!contexto) co_return;
    QWidget* extractor = registroDeVistas().crear(QStringLiteral("video.cuadros"), nullptr);
    if (!extractor) co_return;
    // The extractor goes with whoever asked: closing the composer stops it.
    extractor->setParent(nullptr);
    QObject::connect(contexto.data(), &QObject::destroyed, extractor, [extractor] { delete extractor; });
    // The receiver is a child of the extractor, so both go together, either on terminado or when
    // contexto is destroyed.
    auto* receptor = new ReceptorDeCuadros(std::move(alLlegar), extractor);
    QObject::connect(extractor, SIGNAL(cuadro(QByteArray)), receptor, SLOT(alCuadro(QByteArray)));
    QObject::connect(extractor, SIGNAL(terminado()), extractor, SLOT(deleteLater()));
    QMetaObject::invokeMethod(extractor, "sacar", Qt::DirectConnection, Q_ARG(QUrl, QUrl::fromLocalFile(ruta)),
                              Q_ARG(int, cuantos), Q_ARG(int, alto));
}

}  // namespace

void sacarCuadrosDeLaParte(const QString& ruta, int cuantos, int alto, QObject* contexto,
                           std::function<void(QByteArray)> alLlegar) {
    if (cuantos < 1 || !contexto) return;
    sacar(ruta, cuantos, alto, QPointer<QObject>(contexto), std::move(alLlegar));
}

}  // namespace tolvan

#include "cuadros_de_video.moc"
