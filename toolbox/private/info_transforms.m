function info = info_transforms(info, invert_dev_head, make_dev_ctf)
% INFO_TRANSFORMS  The two transforms of a measurement info that MNE
%   computes, finished with the host's own linear algebra so that they agree
%   with MNE's to the bit, as the engine's decoders ask (their flags
%   invert_dev_head and make_dev_ctf): a stored head-to-device transform
%   inverted into dev_head_t, and dev_ctf_t made from ctf_head_t and
%   dev_head_t when the info lacks it.
if invert_dev_head || make_dev_ctf
  K = base_kinds();
  C = K.coord;
  % The info stored head to device: device to head is its inverse.
  if invert_dev_head
    info.dev_head_t = struct('from', C.device, 'to', C.head, 'trans', fiff_inv(info.dev_head_t.trans));
  end
  % CTF device to CTF head, from the other two when the info lacks it.
  if make_dev_ctf
    info.dev_ctf_t = struct('from', C.device, 'to', C.ctf_head, ...
                            'trans', fiff_inv(info.ctf_head_t.trans) * info.dev_head_t.trans);
  end
end
end

function Ti = fiff_inv(T)
% The inverse as MNE computes it (an LU solve against the identity), so
% that the values agree to the last bit.
Ti = T \ eye(size(T, 1));
end
