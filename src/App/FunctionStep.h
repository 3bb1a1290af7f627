#pragma once

#include "App/LaunchStep.h"

#include <functional>

// A launch step that is one call.
class FunctionStep final : public LaunchStep {
public:
    explicit FunctionStep(std::function<void()> step);
    void launch() override;

private:
    std::function<void()> m_step;
};
