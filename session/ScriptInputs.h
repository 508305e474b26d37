// A script or a recording as the driver's input stream: each command of the
// reader becomes an input, which carries the command it came from, so that
// a front can speak of a stop in the script's own words.
#pragma once

#include <memory>
#include <optional>

#include "Input.h"
#include "Script.h"

namespace dotrun {

class ScriptInputs : public driver::InputStream {
public:
    explicit ScriptInputs(script::Reader &reader) : reader_(reader) {}

    const driver::Input *peek() override;
    std::optional<driver::Input> next() override;
    bool endPromised() const override { return reader_.endPromised(); }
    bool endSeen() const override { return reader_.endSeen(); }
    // A script::Reader::Position, when the reader can seek.
    std::shared_ptr<const void> position() const override;
    bool setPosition(const std::shared_ptr<const void> &at) override;

    static driver::Input input(const script::Command &c);
    // The command an input came from (an empty one for none).
    static const script::Command &command(const driver::Input &in);

private:
    script::Reader &reader_;
    std::optional<driver::Input> ahead_;
};

}  // namespace dotrun
