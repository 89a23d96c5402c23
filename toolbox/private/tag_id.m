function id = tag_id(f, i)
% TAG_ID  Tag i of F read as an id struct: version, machid (1 x 2),
%   secs, usecs, from its first 20 bytes (five big-endian int32).
if f.size(i) < 20
  base_fail('badStructure', f.file, 'the id tag of kind %d at byte %d holds %d bytes, fewer than 20', ...
            f.kind(i), f.fpos(i), f.size(i));
end
w = double(tag_swap(file_payload(f, i, 0, 20), 'int32'));
id = struct('version', w(1), 'machid', w(2:3), 'secs', w(4), 'usecs', w(5));
end
