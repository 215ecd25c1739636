#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QWidget;

namespace tolvan {

class Navigator;

// Name and arguments a route was asked for by ("/activar/ABC", …).
struct AjustesDeRuta {
    QString nombre;
    QVariant argumentos;
};

// How the navigator plays a route's page in when it is pushed and out when it is popped: the
// zoom of every page, or a pure fade over the page below, which does not move.
struct TransicionDeRuta {
    enum class Tipo { zoom, fundido };
    Tipo tipo = Tipo::zoom;
    int64_t entradaMs = 300;
    int64_t salidaMs = 300;
    bool operator==(const TransicionDeRuta&) const = default;
};

// One page of a navigation stack: builds its page when pushed and tells who waits on it
// when it leaves the stack, with the result it was popped with.
class Ruta : public QObject {
    Q_OBJECT
public:
    // Builds the page, given the widget that will hold it.
    using Constructor = std::function<QWidget*(QWidget* parent)>;

    explicit Ruta(Constructor constructor, AjustesDeRuta ajustes = {});
    ~Ruta() override;

    const AjustesDeRuta& ajustes() const { return ajustes_; }
    // The page, once the route is on a stack; nullptr before and after.
    QWidget* pagina() const;
    Navigator* navegador() const;
    // True while this route is the top of its stack.
    bool esActual() const;

    // Whether a pop may take this route off the stack; `hayDebajo` tells whether another
    // route lies below it. Every route but the root accepts.
    virtual bool aceptaPop(bool hayDebajo) const;
    virtual TransicionDeRuta transicion() const { return {}; }

Q_SIGNALS:
    // The route left its stack (popped with `resultado`, or removed with none).
    void cerrada(const QVariant& resultado);

private:
    friend class Navigator;
    QWidget* construir(QWidget* parent);

    Constructor constructor_;
    AjustesDeRuta ajustes_;
    QPointer<QWidget> pagina_;
    QPointer<Navigator> navegador_;
};

// The route at the bottom of every stack: a pop with nothing below it is refused (the
// page stays), so a back key on the last page never leaves the stack empty.
class RutaRaiz : public Ruta {
    Q_OBJECT
public:
    using Ruta::Ruta;
    bool aceptaPop(bool hayDebajo) const override;
};

}  // namespace tolvan
