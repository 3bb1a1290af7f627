/*
 * Stores a callable and invokes it on launch(); it must not be empty.
 */
#include "App/FunctionStep.h"

FunctionStep::FunctionStep(std::function<void()> step) : m_step(std::move(step)) {}

void FunctionStep::launch()
{
    m_step();
}
