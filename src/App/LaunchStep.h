#pragma once

// One subsystem's share of the launch. AppDelegate runs each step once, in the order the composition root
// added them.
class LaunchStep {
public:
    virtual ~LaunchStep() = default;
    virtual void launch() = 0;
};
