#pragma once

// Brings the user back to the home page if the root navigator's stack ever becomes empty.
// The recovery waits for the next turn of the event loop, so that a page pushed right after
// the last one left cancels it.

#include <QObject>
#include <QPointer>

#include <functional>

namespace tolvan {

class Navigator;

class GuardiaDePilaVacia final : public QObject {
public:
    using Recuperar = std::function<void(Navigator&)>;
    GuardiaDePilaVacia(Navigator& navigator, Recuperar recuperar);

private:
    void alVaciarse();

    QPointer<Navigator> navigator_;
    Recuperar recuperar_;
    bool programada_ = false;
};

}  // namespace tolvan
