#pragma once

// The quiet placeholder shown instead of a view that failed to build: an error icon and
// "No se pudo mostrar esta parte", centred on the surface colour. The error itself is only
// logged.

#include <QWidget>

#include <functional>

namespace tolvan {

class ErrorAmable final : public QWidget {
public:
    static constexpr const char* kTexto = "No se pudo mostrar esta parte";
    explicit ErrorAmable(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* evento) override;
};

// From now on, views built through construirVista() that throw show ErrorAmable. Called
// once at start-up; until then (tests) their errors go on to the caller.
void instalarErrorAmable();

// Builds a view with `constructor`; once instalarErrorAmable() ran, a constructor that
// throws gives an ErrorAmable under `parent` instead (the error is logged).
QWidget* construirVista(const std::function<QWidget*(QWidget*)>& constructor, QWidget* parent);

}  // namespace tolvan
