function id = write_new_id()
% WRITE_NEW_ID  A file or block id as MNE makes one for a file it writes:
%   the format version, a machine id, and the stored form of "no date"
%   (0, 2^31 - 1) in place of a time, so that a reader that falls back to
%   the id for the measurement date finds none. The machine id comes from
%   the host's name.
persistent machid
if isempty(machid)
  [~, host] = system('hostname');
  h = double(strtrim(host));
  if isempty(h)
    h = 0;
  end
  a = mod(sum(h .* (1:numel(h))), 2^31 - 1);
  b = mod(sum(h .* mod(31 .^ mod(1:numel(h), 7), 65521)), 2^31 - 1);
  machid = [a b];
end
VERSION = 65540;   % FIFF version 1.4, as MNE writes it
id = struct('version', VERSION, 'machid', machid, 'secs', 0, 'usecs', 2^31 - 1);
end
