#pragma once

#include <QObject>
#include <QVariant>

#include <utility>

namespace tolvan {

// The Qt side of a ValorObservable: the signal every change emits, with the new value.
class AvisoDeValor : public QObject {
    Q_OBJECT

public:
    explicit AvisoDeValor(QObject* parent = nullptr);
    ~AvisoDeValor() override;

Q_SIGNALS:
    // The value changed; `valor` holds the new one (the typed one is the emitter's valor()).
    void cambiado(const QVariant& valor);
};

// A value that signals its changes. Setting an equal value changes nothing and emits
// nothing. Runs on the UI thread only. Receivers connect to `cambiado`, or typed through
// alCambiar():
//     pendingPushChatId().alCambiar(this, [this](const std::optional<QString>& id) { abrir(id); });
template <typename T>
class ValorObservable : public AvisoDeValor {
public:
    explicit ValorObservable(T inicial = T()) : valor_(std::move(inicial)) {}

    const T& valor() const { return valor_; }

    void fijar(T nuevo) {
        if (nuevo == valor_) return;
        valor_ = std::move(nuevo);
        Q_EMIT cambiado(QVariant::fromValue(valor_));
    }

    // Calls `receptor(const T&)` with the new value on every change while `contexto` lives;
    // QObject::disconnect() with the result stops it earlier.
    template <typename F>
    QMetaObject::Connection alCambiar(const QObject* contexto, F receptor) {
        return connect(this, &AvisoDeValor::cambiado, contexto,
                       [this, receptor = std::move(receptor)](const QVariant&) mutable { receptor(valor_); });
    }

private:
    T valor_;
};

}  // namespace tolvan
