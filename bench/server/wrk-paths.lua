-- wrk, one connection per thread: thread N sends the paths of PREFIX-N.txt in turn, over and over
-- (login, startGame: one path per file).
-- wrk -t C -c C -s wrk-paths.lua URL -- PREFIX
local counter = 0
function setup(thread)
  counter = counter + 1
  thread:set("id", counter)
end
function init(args)
  paths = {}
  for line in io.lines(args[1] .. "-" .. id .. ".txt") do paths[#paths + 1] = line end
  at = 0
end
function request()
  at = at % #paths + 1
  return wrk.format("GET", paths[at])
end
