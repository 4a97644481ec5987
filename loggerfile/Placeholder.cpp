// Replaced as the unit is written.
namespace vx {}
