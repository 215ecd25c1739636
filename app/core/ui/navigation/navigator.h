#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/navigation/ruta.h"

#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;

namespace tolvan {

// A stack of pages, the top one shown. Pages are pushed as routes, by value or by name
// through the route generator, popped with a result, or the whole stack replaced.
class Navigator : public QWidget {
    Q_OBJECT
public:
    // Builds the route for a name, or nullptr when the name has no route.
    using Generador = std::function<std::unique_ptr<Ruta>(const AjustesDeRuta&)>;

    explicit Navigator(QWidget* parent = nullptr, Clock& clock = Clock::system());
    ~Navigator() override;

    void setGenerador(Generador generador) { generador_ = std::move(generador); }

    // Puts the route on top and shows its page; returns it (owned by the navigator).
    Ruta* push(std::unique_ptr<Ruta> ruta);
    // The generator's route for the name, pushed; nullptr when the name has no route.
    Ruta* pushNamed(const QString& nombre, const QVariant& argumentos = {});
    // Pushes the route and removes every other route of the stack.
    Ruta* pushAndRemoveAll(std::unique_ptr<Ruta> ruta);
    // Takes the top route off with a result, unless it refuses; true when it went.
    bool pop(const QVariant& resultado = {});
    bool canPop() const { return rutas_.size() > 1; }

    Ruta* actual() const { return rutas_.empty() ? nullptr : rutas_.back().get(); }
    int profundidad() const { return static_cast<int>(rutas_.size()); }
    Ruta* rutaEn(int index) const { return rutas_.at(static_cast<size_t>(index)).get(); }

    // The nearest navigator holding the widget, and the route whose page holds it.
    static Navigator* of(const QWidget* widget);
    // The page transition being played, or nullptr.
    QWidget* transicion() const;
    Ruta* rutaDe(const QWidget* widget) const;

Q_SIGNALS:
    // The shown page changed (push, pop, replacement).
    void cambio();
    // The last route left the stack.
    void pilaVacia();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cerrar(std::unique_ptr<Ruta> ruta, const QVariant& resultado);
    void mostrarActual();
    // Snapshot of the shown page, when a transition can be played.
    QPixmap instantanea() const;
    void animar(const QPixmap& saliente, bool haciaAtras, const TransicionDeRuta& estilo = {});

    Clock& clock_;

    QStackedLayout* pila_;
    std::vector<std::unique_ptr<Ruta>> rutas_;
    Generador generador_;
};

// Replaces the whole stack of the navigator with a new root page built by `constructor`;
// nothing without a navigator.
void volverAlInicio(Navigator* navigator, Ruta::Constructor constructor);

// When the view is still shown and its route is the top of its navigator, pops that route
// with the result and gives true; otherwise changes nothing and gives false.
bool cerrarSiSigueAbierta(const QWidget* view, const QVariant& resultado = {});

}  // namespace tolvan
