/*
 * Stands between the program and the picker view that is loaded on demand. When the loader asks
 * for it, construir creates the view by name, seeds it with the stored recent emoji and wires its
 * signals to the private slots. A choice then travels from the view to alElegir, which stores it
 * before emitting it again, and the connections made by vincular edit the text field. Letters
 * typed too early gather in tecleadoAntes_ and are handed over later from the event loop.
 */
#include "core/ui/emoji/frente_de_emojis.h"

#include "core/preferences.h"
#include "core/ui/animaciones.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/emoji/campo_con_emojis.h"
#include "core/ui/emoji/recientes_de_emojis.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace tolvan {

const QString FrenteDeEmojis::kVista = QStringLiteral("emojis.selector");

FrenteDeEmojis::FrenteDeEmojis(QWidget* parent, Preferences* preferencias)
    : QWidget(parent), preferencias_(preferencias ? preferencias : &Preferences::shared()) {
    setObjectName(QStringLiteral("emojis-frente"));
    setMinimumHeight(kAlto);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    QPointer<FrenteDeEmojis> yo(this);
    // The loader runs this builder later, so it captures a guarded pointer and answers null if the
    // front is gone by then.
    carga_ = new CargaDiferida(
        bibSelectorDeEmojis(), [yo](QWidget* padre) -> QWidget* { return yo ? yo->construir(padre) : nullptr; }, {},
        this);
    carga_->setObjectName(QStringLiteral("emojis-carga"));
    capa->addWidget(carga_);
}

QWidget* FrenteDeEmojis::construir(QWidget* parent) {
    QWidget* vista = registroDeVistas().crear(kVista, parent);
    if (!vista) return nullptr;
    vista_ = vista;
    vista->setProperty("animaciones", animacionesActivas());
    const QStringList recientes = RecientesDeEmojis(*preferencias_).lista();
    QMetaObject::invokeMethod(vista, "ponerRecientes", Qt::DirectConnection, Q_ARG(QStringList, recientes));
    // Connected by name because the view is known here only as a QWidget; a signature that doesn't
    // match shows up at run time, not when compiling.
    connect(vista, SIGNAL(emojiElegido(QString)), this, SLOT(alElegir(QString)));
    connect(vista, SIGNAL(borrarPedido()), this, SLOT(alBorrar()));
    if (!tecleadoAntes_.isEmpty()) {
        // Once the view is in its place and shown, so that the search it opens takes the keyboard.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The buffer is emptied before the call, so later letters go straight to the view
                // instead of joining it.
                const QString texto = std::exchange(tecleadoAntes_, QString());
                if (vista_) QMetaObject::invokeMethod(vista_, "teclear", Qt::DirectConnection, Q_ARG(QString, texto));
            },
            Qt::QueuedConnection);
    }
    return vista;
}

// Unlike typed text, a choice made before the view exists is dropped, not kept.
void FrenteDeEmojis::elegir(const QString& emoji) {
    if (vista_) QMetaObject::invokeMethod(vista_, "elegir", Qt::DirectConnection, Q_ARG(QString, emoji));
}

void FrenteDeEmojis::teclear(const QString& texto) {
    // What comes while the earlier letters wait joins them, so that the word keeps its order.
    if (!vista_ || !tecleadoAntes_.isEmpty())
        tecleadoAntes_ += texto;
    else
        QMetaObject::invokeMethod(vista_, "teclear", Qt::DirectConnection, Q_ARG(QString, texto));
}

void FrenteDeEmojis::alElegir(const QString& emoji) {
    RecientesDeEmojis(*preferencias_).agregar(emoji);
    Q_EMIT emojiElegido(emoji);
}

void FrenteDeEmojis::alBorrar() { Q_EMIT borrarPedido(); }

void FrenteDeEmojis::vincular(QLineEdit* campo) {
    QPointer<QLineEdit> vinculado(campo);
    // The field is the connection's context, so its destruction ends the connection. Call vincular
    // once per field: each call adds connections, and a second one would insert every emoji twice.
    connect(this, &FrenteDeEmojis::emojiElegido, campo,
            [vinculado](const QString& e) { insertarEmojiEnCampo(vinculado, e); });
    connect(this, &FrenteDeEmojis::borrarPedido, campo, [vinculado] { borrarAntesDelCursor(vinculado); });
}

void FrenteDeEmojis::vincular(QPlainTextEdit* campo) {
    QPointer<QPlainTextEdit> vinculado(campo);
    connect(this, &FrenteDeEmojis::emojiElegido, campo,
            [vinculado](const QString& e) { insertarEmojiEnCampo(vinculado, e); });
    connect(this, &FrenteDeEmojis::borrarPedido, campo, [vinculado] { borrarAntesDelCursor(vinculado); });
}

}  // namespace tolvan
