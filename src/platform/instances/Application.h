#pragma once

namespace qm {

// The running application as a whole.
class Application {
public:
    virtual ~Application() = default;
    // Ends the application through its normal shutdown.
    virtual void terminate() = 0;
};

} // namespace qm
