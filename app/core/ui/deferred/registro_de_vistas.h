#pragma once

// What a part library sees of the program: the registry into which it puts the views it
// brings. Kept free of anything but Qt so that a part links only Qt.
//
// A part is a shared library named tolvan_parte_<name> in the data folder that exports
//   extern "C" int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro);
// returning 0 once it has registered its views.

#include <QString>

#include <functional>

class QWidget;

namespace tolvan {

class RegistroDeVistas {
public:
    using Fabrica = std::function<QWidget*(QWidget* parent)>;

    virtual ~RegistroDeVistas() = default;
    virtual void registrar(const QString& nombre, Fabrica fabrica) = 0;
    // A new view of that name, or nullptr when no loaded part brought it.
    virtual QWidget* crear(const QString& nombre, QWidget* parent) const = 0;
    virtual bool tiene(const QString& nombre) const = 0;
};

}  // namespace tolvan

extern "C" {
typedef int (*tolvan_parte_iniciar_fn)(tolvan::RegistroDeVistas* registro);
}
