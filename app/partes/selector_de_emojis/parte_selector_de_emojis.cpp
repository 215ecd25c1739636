// The emoji picker's part: brings the view "emojis.selector", the shared emoji picker with
// its emoji table. The program talks to it through Qt's meta-object system only:
//   methods ponerRecientes(QStringList) (the recent emoji, newest first), elegir(QString)
//           (what a tap on that emoji does), visibles() -> QStringList (the emoji shown now),
//           teclear(QString) (text typed where the picker has no field for it: to the search);
//   signals emojiElegido(QString), borrarPedido() (the backspace button).

#include "core/ui/deferred/registro_de_vistas.h"
#include "core/ui/emoji/selector_de_emojis.h"
#include "partes/contexto_de_parte.h"

#include <QVBoxLayout>

namespace tolvan {
namespace {

class VistaSelectorDeEmojis : public QWidget {
    Q_OBJECT
public:
    explicit VistaSelectorDeEmojis(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("emojis-parte"));
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        selector_ = new SelectorDeEmojis(this);
        // The front decides the height; the picker takes what it is given.
        selector_->setMinimumHeight(0);
        capa->addWidget(selector_);
        connect(selector_, &SelectorDeEmojis::emojiElegido, this, &VistaSelectorDeEmojis::emojiElegido);
        connect(selector_, &SelectorDeEmojis::borrarPedido, this, &VistaSelectorDeEmojis::borrarPedido);
    }

    Q_INVOKABLE void ponerRecientes(const QStringList& recientes) {
        tomarContextoDelPrograma(this);
        selector_->setRecientes(recientes);
    }
    Q_INVOKABLE void elegir(const QString& emoji) { selector_->elegir(emoji); }
    Q_INVOKABLE QStringList visibles() const { return selector_->visibles(); }
    Q_INVOKABLE void teclear(const QString& texto) { selector_->teclear(texto); }

Q_SIGNALS:
    void emojiElegido(const QString& emoji);
    void borrarPedido();

private:
    SelectorDeEmojis* selector_;
};

}  // namespace
}  // namespace tolvan

// NOLINTNEXTLINE(readability-identifier-naming): the C entry the program looks up by this name
extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("emojis.selector"),
                        [](QWidget* parent) -> QWidget* { return new tolvan::VistaSelectorDeEmojis(parent); });
    return 0;
}

#include "parte_selector_de_emojis.moc"
